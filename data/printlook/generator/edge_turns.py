"""Lines that turn only at their listed nodes.

A look may say that a channel falls along a line of the cube only between two of
its listed nodes and rises elsewhere, as a print's red edge rises to a listed
peak, falls to a listed trough and climbs again. It states that as an `only fall`
statement about a single line (`only fall R r r=14..20 in g=0..0 b=0..0`) and
switches the shaping on with `model turn_width W`. The line is drawn through its
listed nodes by a monotone cubic, so that between two listed nodes it never
turns; stretches that already run straight from one listed node to the next keep
the model's shape. What the line moves by is shared out to the lines beside it, fading
over W nodes across, so the edge stays part of the field rather than a ridge.
"""

from lookfile import CHANNELS, SIZE, node_index
from places import AXES, read_place



def turning_lines(look):
    """(channel, axis, fixed coordinates of the line) of each `only fall` about one line."""
    lines = []
    for words in look.places:
        kind, arguments, _, within = read_place(words)
        if kind != "fall":
            continue
        axis = AXES.index(arguments[1])
        others = [a for a in range(3) if a != axis]
        if all(within[a][0] == within[a][1] for a in others):
            lines.append((CHANNELS.index(arguments[0]), axis, {a: within[a][0] for a in others}))
    return lines


def knot_slopes(knots, levels):
    """Slopes at the knots that keep a cubic through them monotone between each pair (Fritsch-Butland)."""
    widths = [b - a for a, b in zip(knots, knots[1:])]
    secants = [(levels[i + 1] - levels[i]) / widths[i] for i in range(len(widths))]
    slopes = [secants[0]]
    for i in range(1, len(knots) - 1):
        s0, s1, h0, h1 = secants[i - 1], secants[i], widths[i - 1], widths[i]
        slopes.append(0.0 if s0 * s1 <= 0 else 3 * (h0 + h1) / ((2 * h1 + h0) / s0 + (h1 + 2 * h0) / s1))
    return slopes + [secants[-1]]


def monotone_cubic(knots, levels, k):
    slopes = knot_slopes(knots, levels)
    i = max(j for j in range(len(knots) - 1) if knots[j] <= k)
    h = knots[i + 1] - knots[i]
    t = (k - knots[i]) / h
    return ((2 * t ** 3 - 3 * t ** 2 + 1) * levels[i] + (t ** 3 - 2 * t ** 2 + t) * h * slopes[i]
            + (-2 * t ** 3 + 3 * t ** 2) * levels[i + 1] + (t ** 3 - t ** 2) * h * slopes[i + 1])


def turns(levels):
    """Whether a stretch of a line between two listed nodes fails to run strictly from one to the other."""
    direction = 1 if levels[-1] > levels[0] else -1
    return any((b - a) * direction <= 0 for a, b in zip(levels, levels[1:]))


def line_node(axis, fixed_at, k):
    node = [0, 0, 0]
    node[axis] = k
    for a, x in fixed_at.items():
        node[a] = x
    return node_index(*node)


def across_share(distance2, width):
    t = distance2 / (width * width)
    return (1 - t) ** 3 if t < 1 else 0.0


def with_turned_edges(look, values, channel):
    """values with each stated turning line of the channel drawn monotone between its listed nodes."""
    width = look.knob("turn_width", 0)
    if not width:
        return values
    values = list(values)
    for line_channel, axis, fixed_at in turning_lines(look):
        if line_channel == channel:
            shift_line(look, values, channel, axis, fixed_at, width)
    return values


def shift_line(look, values, channel, axis, fixed_at, width):
    nodes = [line_node(axis, fixed_at, k) for k in range(SIZE)]
    knots = [k for k in range(SIZE) if (nodes[k], channel) in look.fixed]
    if len(knots) < 2:
        return
    levels = [values[nodes[k]] for k in knots]
    moves = [0.0] * SIZE
    for k0, k1 in zip(knots, knots[1:]):
        if not turns(values[nodes[k0]:nodes[k1] + 1:nodes[1] - nodes[0]]):
            continue
        for k in range(k0 + 1, k1):
            moves[k] = monotone_cubic(knots, levels, k) - values[nodes[k]]
    others = list(fixed_at)
    reach = int(width)
    for k in range(SIZE):
        for u in range(max(fixed_at[others[0]] - reach, 0), min(fixed_at[others[0]] + reach, SIZE - 1) + 1):
            for v in range(max(fixed_at[others[1]] - reach, 0), min(fixed_at[others[1]] + reach, SIZE - 1) + 1):
                node = line_node(axis, {others[0]: u, others[1]: v}, k)
                distance2 = (u - fixed_at[others[0]]) ** 2 + (v - fixed_at[others[1]]) ** 2
                if (node, channel) not in look.fixed:
                    values[node] += moves[k] * across_share(distance2, width)
