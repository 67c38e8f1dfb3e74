"""The stated largest second difference, as a limit on the field.

A channel clipped at zero leaves a kink where it leaves the floor, and the
model can bend more sharply there than the print does. Along every line the
values are eased so that no second difference exceeds the stated one: going out
from each end, a node that bends too sharply away from the line through its two
predecessors is brought to the stated bend. Zeros and listed nodes stay, and a
value off the floor stays off it. Rounding to codes leaves a few a code off;
those are settled on codes at the end.
"""

from bend_place import at_place, exact_candidate, shaped_place
from codes import code_near, code_text
from counts import DEPTH_REACH
from lookfile import SIZE, STRIDES, index_node
from step_cap import LINES

ROUNDS = 3
# The largest bends tried for one that can take the stated size exactly.
EXACT_TRIES = 200
# The least value a node off the floor keeps, so that the zero counts stay.
OFF_FLOOR = 1e-4


def eased_node(values, before, middle, node, cap):
    bend = values[node] - 2 * values[middle] + values[before]
    if abs(bend) <= cap:
        return values[node]
    wanted = 2 * values[middle] - values[before] + (cap if bend > 0 else -cap)
    return max(wanted, OFF_FLOOR)


def eased_line(values, line, kept, cap):
    for ordered in (line, line[::-1]):
        for before, middle, node in zip(ordered, ordered[1:], ordered[2:]):
            if node not in kept:
                values[node] = eased_node(values, before, middle, node, cap)


def with_bend_cap(look, values, channel):
    """values with no free second difference along an axis larger than the stated largest one."""
    caps = [value for kind, args, value in look.targets if kind == "max_second_diff"]
    if not caps or not look.knob("cap_bends", 0):
        return values
    values = [max(v, 0.0) for v in values]
    kept = look.fixed_nodes(channel) | {i for i, v in enumerate(values) if v <= 0}
    # Where many bends in a row are eased to the cap, rounding to codes carries some past it by a
    # code that no single move can take back: a look may ease them to a few codes under it.
    cap = caps[0] - look.knob("bend_margin_codes", 0) / look.levels
    for _ in range(ROUNDS):
        for lines in LINES:
            for line in lines:
                eased_line(values, line, kept, cap)
    return values


def bends_at(values, node):
    """Sizes of the second differences along each axis that involve a node."""
    position = index_node(node)
    for axis, stride in enumerate(STRIDES):
        for first in range(position[axis] - 2, position[axis] + 1):
            if 0 <= first and first + 2 < SIZE:
                start = node + (first - position[axis]) * stride
                yield abs(values[start + 2 * stride] - 2 * values[start + stride] + values[start])


def bends_of(values):
    for lines in LINES:
        for line in lines:
            for triple in zip(line, line[1:], line[2:]):
                a, m, b = (values[i] for i in triple)
                yield abs(b - 2 * m + a), triple


def moved_to_bend(look, column, values, channel, triple, cap, precision, exact):
    """Moves a free, non-zero outer node of a triple so that its second difference is at most the
    cap, or the cap itself (within precision) when exact, and none of that node's others passes
    the cap; whether it could."""
    free = set(look.free_nodes(channel))
    for node, middle, other in (triple, triple[::-1]):
        if node not in free or values[node] <= 0:
            continue
        sign = 1 if values[node] - 2 * values[middle] + values[other] >= 0 else -1
        wanted = 2 * values[middle] - values[other] + sign * cap

        def fits(code, value):
            trial = dict(enumerate(values))
            trial[node] = value
            bend = abs(value - 2 * values[middle] + values[other])
            return value > 0 and (abs(bend - cap) <= precision if exact else bend <= cap + precision) \
                and max(bends_at(trial, node)) <= cap + precision

        code = code_near(wanted, look.levels, DEPTH_REACH, fits)
        if code is not None:
            column[node] = code_text(code, look.levels)
            values[node] = float(column[node])
            return True
    return False


def bend_limit(place, cap, precision, channel, triple):
    """(limit, slack) of a triple's bend: the stated size, or where the look places the largest
    bend elsewhere, a code of its last digit under it so that the one at the place is the largest."""
    if place is None or at_place(place, channel, triple):
        return cap, precision
    return cap - 2 * precision, precision / 2


def settle_largest_bend(look, texts):
    """texts with the largest second difference at the stated size, where rounding to codes leaves
    a few a code past it or none quite at it."""
    texts = [list(column) for column in texts]
    caps = [value for kind, args, value in look.targets if kind == "max_second_diff"]
    if not caps or not look.knob("cap_bends", 0):
        return texts
    cap, precision = caps[0], look.precisions[("max_second_diff", ())]
    place = shaped_place(look)
    values = [[float(t) for t in column] for column in texts]
    for channel in range(3):
        for size, triple in list(bends_of(values[channel])):
            limit, slack = bend_limit(place, cap, precision, channel, triple)
            if size > limit + slack:
                moved_to_bend(look, texts[channel], values[channel], channel, triple, limit, slack, False)
    largest = sorted(((size, channel, triple) for channel in range(3) for size, triple in bends_of(values[channel])
                      if exact_candidate(look, place, channel, triple, size)), reverse=True)
    if largest and largest[0][0] < cap - precision:
        # Only some codes give the stated size exactly: the largest bends are tried in turn.
        for _, channel, triple in largest[:EXACT_TRIES]:
            if moved_to_bend(look, texts[channel], values[channel], channel, triple, cap, precision, True):
                break
    return texts
