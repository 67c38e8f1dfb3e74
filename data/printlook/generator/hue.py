"""How often each hue keeps its channel order.

A look may state, for each of the six strict orders of an input's channels, how
often the output keeps that order. Each colour's chroma (its offset from the grey
axis at the colour's lightness) is turned, keeping its size, so lightness and
saturation stay and only the hue moves: towards the input's own hue where an
order is kept less often than stated, further the way the look already turns it
where more often. How far is set per order at the order's centre hue and
interpolated between neighbouring centres, so that hues blend across the borders
between orders instead of jumping. Near the grey axis the chroma is small and the
axis's own tint still decides the order, as it does on a print. The bound nodes
are pulled back afterwards.
"""

import math

from lookfile import SIZE, index_node, node_index
from remap import remap_channel, restore

# Orders named by their channels from largest to smallest, in hue order:
# red-yellow, yellow-green, green-cyan, cyan-blue, blue-magenta, magenta-red.
ORDERS = ("rgb", "grb", "gbr", "bgr", "brg", "rbg")
NODES = [index_node(i) for i in range(SIZE ** 3)]
# Bisection steps when fitting how far one order's hues turn.
STEPS = 8
# Rounds of fitting, each order's turn against the others' and the turning against the later passes.
ROUNDS = 2


def order_of(values):
    """The strict order of three values, largest first, or None when two are equal."""
    r, g, b = values
    if r == g or g == b or r == b:
        return None
    # Counted for every node many times over: compared directly rather than sorted.
    if r > g:
        return "rgb" if g > b else ("rbg" if r > b else "brg")
    return "grb" if r > b else ("gbr" if g > b else "bgr")


NODE_ORDERS = [order_of(node) for node in NODES]


def order_counts(columns):
    """({order: nodes of that input order whose output keeps it}, {order: nodes of that input order})."""
    kept = dict.fromkeys(ORDERS, 0)
    total = dict.fromkeys(ORDERS, 0)
    for order, colour in zip(NODE_ORDERS, zip(*columns)):
        if order is not None:
            total[order] += 1
            kept[order] += order_of(colour) == order
    return kept, total


def order_shares(columns):
    """{order: percentage of the nodes of that input order whose output keeps it}."""
    kept, total = order_counts(columns)
    return {order: 100.0 * kept[order] / total[order] for order in ORDERS}


def stated_shares(look):
    return {args[0]: value for kind, args, value in look.targets if kind == "order_kept_in"}


def plane(v):
    """Coordinates of a vector's chroma in the plane across the grey axis."""
    return (v[0] - (v[1] + v[2]) / 2, (v[1] - v[2]) * 0.8660254037844386)


def hue_position(node):
    """The node's hue as a position among the order centres: 0 at the centre of
    the first order, 1 at the next and so on, from 0 up to 6."""
    x, y = plane(node)
    return (math.atan2(y, x) / (math.pi / 3) - 0.5) % 6


# Every node's hue position, worked out once: each fitted turn reads them all.
HUE_POSITIONS = [hue_position(node) for node in NODES]


def turn_at(turns, position):
    lower = int(position)
    t = position - lower
    return (1 - t) * turns[ORDERS[lower % 6]] + t * turns[ORDERS[(lower + 1) % 6]]


def grey_at(columns, node):
    """The grey axis at the node's lightness, linear between grey nodes."""
    level = sum(node) / 3
    lower = min(int(level), SIZE - 2)
    t = level - lower
    below, above = node_index(lower, lower, lower), node_index(lower + 1, lower + 1, lower + 1)
    return [(1 - t) * column[below] + t * column[above] for column in columns]


def turned(colour, grey, node, turn):
    """colour with its chroma about grey turned by `turn` towards the node's hue."""
    nx, ny = plane(node)
    wanted = math.hypot(nx, ny)
    moved = turned_toward(colour, grey, (nx, ny), wanted, turn) if wanted else None
    return colour if moved is None else moved


def turned_toward(colour, grey, target, length, turn):
    """colour with its chroma about grey turned by `turn` towards the direction of the plane
    vector target (of the given length), its size kept; None where it does not turn."""
    ox, oy = plane([c - g for c, g in zip(colour, grey)])
    size = math.hypot(ox, oy)
    if size == 0 or turn == 0:
        return None
    dx, dy = (1 - turn) * ox / size + turn * target[0] / length, (1 - turn) * oy / size + turn * target[1] / length
    norm = math.hypot(dx, dy)
    if norm == 0:
        return None
    return moved_in_plane(colour, size * dx / norm - ox, size * dy / norm - oy)


def moved_in_plane(colour, x, y):
    """colour moved by (x, y) in the plane across the grey axis, with no change of its mean."""
    move = (2 * x / 3, -x / 3 + y / 1.7320508075688772, -x / 3 - y / 1.7320508075688772)
    return [c + m for c, m in zip(colour, move)]


def with_turns(columns, anchors, turns):
    colours = [turned(colour, grey_at(columns, node), node, turn_at(turns, position))
               for node, position, colour in zip(NODES, HUE_POSITIONS, zip(*columns))]
    return [restore([colour[c] for colour in colours], {n: v for (n, ch), v in anchors.items() if ch == c})
            for c in range(3)]


def fit_turn(columns, anchors, turns, order, wanted, limit):
    """turns with one order's turn bisected until its hues keep their order as often as wanted.

    A negative turn carries a hue further the way the look already turns it."""
    low, high = -limit, limit
    for _ in range(STEPS):
        middle = (low + high) / 2
        if order_shares(with_turns(columns, anchors, {**turns, order: middle}))[order] < wanted:
            low = middle
        else:
            high = middle
    return {**turns, order: (low + high) / 2}


def fitted_turns(columns, anchors, wanted, limit):
    """The turn of each order that brings its share to the wanted one, fitted order by order."""
    turns = dict.fromkeys(ORDERS, 0.0)
    for _ in range(ROUNDS):
        for order, share in wanted.items():
            turns = fit_turn(columns, anchors, turns, order, share, limit)
    return turns


def keep_hue_order(look, columns, anchors):
    """columns with each hue keeping its order about as often as the look states.

    Turning moves values between channels, so each channel's stated distribution
    is taken up again afterwards; that moves each channel on its own and costs a
    few of the shares."""
    stated = stated_shares(look)
    if not stated:
        return columns
    # The later passes move each share by a similar amount every build; a look may aim off by that much.
    stated = {order: share + look.knob("order_aim_" + order, 0.0) for order, share in stated.items()}
    # A look whose hues must turn further than their own hue or its opposite may allow more.
    limit = look.knob("turn_limit", 1.0)
    turned_columns = with_turns(columns, anchors, fitted_turns(columns, anchors, stated, limit))
    return [remap_channel(look, c, column, anchors) for c, column in enumerate(turned_columns)]
