"""Plateaus along the blue input on a look's red, low-blue side.

Where red is high and blue low, some prints stop answering a little more blue
exposure: the output holds still until the blue input passes a threshold and
only then follows the field. Every node of a line along b up to its threshold
takes the field's value at the threshold (read between the two nodes around
it), so the plateau meets the field without a step, and the plane of least
blue stays smooth while the threshold varies from line to line (where the field
dips along b a look may bridge the levels instead: plateau_bridge.py). All three
channels take the same thresholds, so whole triples repeat along a plateau.

The threshold rises with red from a first plane and peaks at one green; its
peak is the look's longest run. How far it reaches in green is found by
bisection, so that the repeats, with the identical neighbours among the bound
nodes, are as many neighbouring pairs as the look states identical.
"""

import math
import weakref

from lookfile import SIZE, STRIDES, TOP, node_index
from plateau_bridge import bridged_levels, caught_up

# Bisection steps for the reach in green, and its widest.
STEPS = 40
WIDEST = 2.0 * SIZE
# A line whose threshold just passed a whole node and must give that repeat back
# takes a threshold half a node lower, far enough that rounding cannot repeat it.
GIVE_BACK = 0.5
# The threshold sets in without a crease at the first plane (any power above
# one) and still climbs steeply enough at the top that the longest run is one line.
RED_POWER = 1.5

# Each look's thresholds, fitted once: the finishing of every channel asks for them.
_fields = weakref.WeakKeyDictionary()


def stated_identical(look):
    return next((int(value) for kind, _, value in look.targets if kind == "equal_neighbours"), None)


def free_node(look, i):
    chosen = look.chosen()
    return all((i, c) not in look.fixed and (i, c) not in chosen for c in range(3))


def bound_identical_pairs(look):
    """Neighbouring pairs of nodes whose triples the look binds to the same values."""
    triples = {}
    for (i, c), text in look.fixed.items():
        triples.setdefault(i, [None] * 3)[c] = float(text)
    whole = {i: tuple(t) for i, t in triples.items() if None not in t}
    return sum(whole.get(i + s) == t for i, t in whole.items() for s in STRIDES if (i // s) % SIZE < TOP)


def red_weight(look, r):
    first = look.knob("plateau_from", 0)
    return max(0.0, (r - first) / (TOP - first)) ** RED_POWER


def green_weight(look, g, reach):
    distance = abs(g - look.knob("plateau_green", TOP)) / reach
    return math.cos(math.pi / 2 * distance) ** 2 if distance < 1 else 0.0


def thresholds(look, reach):
    """{(r, g): threshold along b} of every line with a plateau."""
    peak = look.knob("plateau_longest", 0) + 0.5
    # A plateau ends before the top of its line: the field it meets lies beyond it.
    field = {(r, g): min(peak * red_weight(look, r) * green_weight(look, g, reach), TOP - 1)
             for r in range(SIZE) for g in range(SIZE)}
    return {key: tau for key, tau in field.items() if tau > 0}


def repeated_steps(look, r, g, tau):
    """Nodes b along the line whose step to b + 1 a threshold makes identical: both on the plateau and free."""
    free = [free_node(look, node_index(r, g, b)) for b in range(int(tau) + 1)]
    return [b for b in range(int(tau)) if free[b] and free[b + 1]]


def repeats(look, r, g, tau):
    return len(repeated_steps(look, r, g, tau))


def planned_pairs(look):
    """The neighbouring pairs (i, i + 1) along b that the look's plateaus make identical."""
    return {(node_index(r, g, b), node_index(r, g, b + 1))
            for (r, g), tau in plateau_field(look).items() for b in repeated_steps(look, r, g, tau)}


def total_repeats(look, field):
    return sum(repeats(look, r, g, tau) for (r, g), tau in field.items())


def given_back(look, field, surplus):
    """field with surplus repeats given back by the lines that passed a whole node by the least."""
    field = dict(field)
    lines = sorted((key for key, tau in field.items() if repeats(look, *key, tau)),
                   key=lambda key: (field[key] % 1, key))
    for key in lines[:surplus]:
        field[key] = math.floor(field[key]) - GIVE_BACK
    return field


def fitted_thresholds(look):
    wanted = stated_identical(look)
    if not look.knob("plateau_longest", 0) or wanted is None:
        return {}
    wanted -= bound_identical_pairs(look)
    low, high = 0.0, WIDEST
    for _ in range(STEPS):
        middle = (low + high) / 2
        if total_repeats(look, thresholds(look, middle)) < wanted:
            low = middle
        else:
            high = middle
    field = thresholds(look, high)
    # Short of the count even at the widest reach, the field stays as it is.
    return given_back(look, field, max(total_repeats(look, field) - wanted, 0))


def plateau_field(look):
    if look not in _fields:
        _fields[look] = fitted_thresholds(look)
    return _fields[look]


def threshold_levels(values, field):
    """{(r, g): the field's value at the line's threshold}, read between the two nodes around it."""
    levels = {}
    for (r, g), tau in field.items():
        below = int(tau)
        start, end = values[node_index(r, g, below)], values[node_index(r, g, below + 1)]
        levels[(r, g)] = start + (end - start) * (tau - below)
    return levels


def with_blue_plateaus(look, values):
    """One channel's values with the look's plateaus along b (the same lines in every channel)."""
    field = plateau_field(look)
    if not field:
        return values
    at_threshold = threshold_levels(values, field)
    levels = bridged_levels(look, values, field, at_threshold, free_node)
    held = caught_up(look, values, field, at_threshold, levels, free_node)
    for (r, g), tau in field.items():
        for b in range(int(tau) + 1):
            i = node_index(r, g, b)
            if free_node(look, i):
                held[i] = levels[(r, g)]
    return held
