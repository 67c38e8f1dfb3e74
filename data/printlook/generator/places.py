"""Where a look says something happens only: falls and departures from the input's order.

A look's text often says where a thing happens and nowhere else ("B falls only from
b = 0 to 1", "the only grid points with r > g > b that depart are ..."). Such a
sentence binds like a listed entry, so the look states it as an `only` statement and
every table is checked against it (where zeros may lie is stated with `zero_region`,
zero_places.py, which also says which face their runs reach):

    only fall CHANNEL AXIS BOX [in BOX]
    only depart ORDER BOX
    only largest_fall CHANNEL AXIS BOX
    only largest_step CHANNEL AXIS BOX
    only turn BOX
    only gain BOX

A BOX is `nowhere` or up to three ranges such as `r=0..4 b=14..32` (an axis left out
spans the whole grid). A departing node must lie in the box; a fall along
an axis must start from a node in the box, counting only the steps that start in the
`in` box when one is given (a sentence about one edge of the cube says nothing about
the rest). The table's largest fall (or largest step either way) over every channel and
axis must be CHANNEL's along AXIS from a node in the box, and no other step as large;
steps are compared at the six decimals the values are written with, so two steps that
print alike tie. A departure is a node whose input channels are in the strict ORDER
(largest first, e.g. `rgb` for r > g > b) and whose output leaves it. A turn
is the angle between an input's hue and its output's, read on the full-strength
inputs (one input channel at 0, one at the top): nearer the grey axis the input's
hue is ill-defined, and a pale output's hue is its grey's tint, so the angle there
says nothing of how the look turns colours. The largest turn must lie in the box
and nowhere else. A gain is an input off the grey axis whose output chroma (largest
minus smallest channel) exceeds its own: every such node must lie in the box.
"""

import math

from chroma import chroma_gain
from hue import order_of, plane
from lookfile import CHANNELS, SIZE, index_node, node_index
from zero_places import inside as in_ranges

AXES = "rgb"
EVERYWHERE = ((0, SIZE - 1),) * 3
NOWHERE = None


def read_box(words):
    """A box from words like `r=0..4 b=14..32`, or NOWHERE."""
    if words == ["nowhere"]:
        return NOWHERE
    ranges = list(EVERYWHERE)
    for word in words:
        axis, span = word.split("=")
        low, high = span.split("..")
        ranges[AXES.index(axis)] = (int(low), int(high))
    return tuple(ranges)


def read_place(args):
    """(kind, arguments, box, within) of an `only` statement's words."""
    kind = args[0]
    fixed = {"fall": 2, "depart": 1, "largest_fall": 2, "largest_step": 2, "turn": 0, "gain": 0}[kind]
    rest = args[1 + fixed:]
    within = EVERYWHERE
    if "in" in rest:
        within = read_box(rest[rest.index("in") + 1:])
        rest = rest[:rest.index("in")]
    return kind, tuple(args[1:1 + fixed]), read_box(rest), within


def inside(node, box):
    return box is not NOWHERE and in_ranges(node, box)


def _falls(columns, channel, axis, within):
    stride = SIZE ** (2 - axis)
    values = columns[channel]
    starts = (index_node(i) for i in range(SIZE ** 3))
    return [node for node in starts if node[axis] < SIZE - 1 and inside(node, within)
            and values[node_index(*node) + stride] < values[node_index(*node)]]


def _departures(columns, order):
    return [node for node, colour in zip(map(index_node, range(SIZE ** 3)), zip(*columns))
            if order_of(node) == order and order_of(colour) != order]


def _gains(columns):
    return [node for node, colour in zip(map(index_node, range(SIZE ** 3)), zip(*columns))
            if max(node) != min(node) and chroma_gain(colour, node) > 1]


# Decimals a step is compared at: those of the values, so the float residue of a
# difference does not part two steps that print alike.
STEP_DECIMALS = 6


def _steps(columns, signed):
    """(size, channel, axis, start node) of every step between neighbours: the fall, or the
    size either way."""
    for channel, values in enumerate(columns):
        for axis in range(3):
            stride = SIZE ** (2 - axis)
            for i in range(SIZE ** 3):
                node = index_node(i)
                if node[axis] < SIZE - 1:
                    change = values[i] - values[i + stride]
                    yield round(change if signed else abs(change), STEP_DECIMALS), channel, axis, node


def _largest_elsewhere(columns, channel, axis, box, signed):
    """Start nodes of the table's largest steps that are not the channel's along the axis from
    the box."""
    steps = list(_steps(columns, signed))
    largest = max(size for size, _, _, _ in steps)
    return [node for size, c, a, node in steps
            if size == largest and ((c, a) != (channel, axis) or not inside(node, box))]


def hue_turn(node, colour):
    """The angle in degrees between the node's hue and its output colour's."""
    (x0, y0), (x1, y1) = plane(node), plane(colour)
    return abs(math.degrees(math.remainder(math.atan2(y1, x1) - math.atan2(y0, x0), 2 * math.pi)))


def _largest_turns(columns):
    """The full-strength inputs whose hue turns furthest (ties all count)."""
    nodes = map(index_node, range(SIZE ** 3))
    turns = [(hue_turn(node, colour), node) for node, colour in zip(nodes, zip(*columns))
             if min(node) == 0 and max(node) == SIZE - 1]
    largest = max(turn for turn, _ in turns)
    return [node for turn, node in turns if turn == largest]


def offending_nodes(words, columns):
    """The nodes of a table (channel columns of floats) where an `only` statement's words fail."""
    kind, arguments, box, within = read_place(words)
    if kind in ("largest_fall", "largest_step"):
        return _largest_elsewhere(columns, CHANNELS.index(arguments[0]), AXES.index(arguments[1]), box,
                                  kind == "largest_fall")
    if kind == "fall":
        found = _falls(columns, CHANNELS.index(arguments[0]), AXES.index(arguments[1]), within)
    elif kind == "turn":
        largest = _largest_turns(columns)
        # A tie is no single place: every holder offends then.
        return largest if len(largest) > 1 else [node for node in largest if not inside(node, box)]
    elif kind == "gain":
        found = _gains(columns)
    else:
        found = _departures(columns, arguments[0])
    return [node for node in found if not inside(node, box)]
