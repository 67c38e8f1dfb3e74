"""Own-axis falls shaped only where the look places them.

A look may say where a channel falls along its own axis and nowhere else (`only
fall C AXIS BOX`, places.py), with `model falls_in_place 1` to shape its falls
so. The falls shaping (falls.py) then chooses its threshold among the steps
that start in the box only, and maps every step through a blend of two maps:
inside the box the map that turns the shallowest steps into falls, outside it a
soft floor that eases every step below a small rise onto a smaller rise, never
a fall. Across the box's inner sides the blend fades over a node or two, so the
falls thin out towards the box's edge instead of stopping at a cliff. The count
settling (counts.py) levels the falls later passes leave outside the box and
adds or takes away falls inside it only.
"""

import math

from lookfile import CHANNELS, SIZE, index_node
from places import AXES, EVERYWHERE, read_place
from zero_places import inside

# The least rise a step outside the box is eased onto, in codes: rounding keeps it a rise.
LEAST_RISE_CODES = 3
# Nodes inside the box over which the falls fade in from its inner sides.
FADE_NODES = 2


def placed_box(look, channel):
    """The box the look keeps the channel's own-axis falls to when it shapes them so, or None."""
    if not look.knob("falls_in_place", 0):
        return None
    for words in look.places:
        kind, arguments, box, within = read_place(words)
        if kind == "fall" and arguments == (CHANNELS[channel], AXES[channel]) and within == EVERYWHERE:
            return box
    return None


def depth_inside(node, box):
    """Nodes from a step's start to the nearest inner side of the box (-1 outside it); along the
    own axis the last step that may fall starts on the box's top."""
    depth = SIZE
    for axis, (low, high) in enumerate(box):
        k = node[axis]
        if not low <= k <= high:
            return -1
        if low > 0:
            depth = min(depth, k - low)
        if high < SIZE - 1:
            depth = min(depth, high - k)
    return depth


def inside_share(i, box):
    """Share of the falls map a step from node i takes: 0 outside, 1 a few nodes in."""
    depth = depth_inside(index_node(i), box)
    return 0.0 if depth < 0 else min(1.0, (depth + 1) / FADE_NODES)


def in_box(i, box):
    return inside(index_node(i), box)


class PlacedMap:
    """A step map whose falls stay in the box: outside it steps are floored on small rises."""

    def __init__(self, step_map, box, levels):
        self.step_map, self.box = step_map, box
        self.floor = max(step_map.ease_end, LEAST_RISE_CODES / levels)

    def floored(self, step):
        """Steps above the floor stay; below it they ease down towards 0 and never reach it."""
        return step if step >= self.floor else self.floor * math.exp((step - self.floor) / self.floor)

    def mapped(self, line, steps):
        result = []
        for node, step in zip(line, steps):
            share = inside_share(node, self.box)
            result.append(share * self.step_map(step) + (1 - share) * self.floored(step))
        return result


class FallPlacing:
    """What the falls shaping needs to keep a channel's falls in its box."""

    def __init__(self, box, levels):
        self.box, self.levels = box, levels

    def steps(self, values, lines):
        """The own-axis steps that start in the box: the threshold is chosen among these alone."""
        return [values[b] - values[a] for line in lines for a, b in zip(line, line[1:]) if in_box(a, self.box)]

    def wrap(self, step_map):
        return PlacedMap(step_map, self.box, self.levels)


def fall_placing(look, channel):
    """How the falls shaping keeps the channel's falls in its box, or None."""
    box = placed_box(look, channel)
    return None if box is None else FallPlacing(box, look.levels)
