"""Channels that rise along their own axis, except where a look states otherwise.

The model pulls a dark channel towards the light level of the other two inputs,
so at low own input with the others high a channel starts high and sinks into a
valley before it rises: a toe that falls as its own input grows, deep and wide,
which no print does. A look that asks for it (`model own_rise_R VALUE`, and G,
B) takes each own-axis line of that channel to the nearest line (in weighted
least squares) whose every step is at least a least rise, pulls the bound nodes
back, and repeats: each round the pulled-back bound nodes spread into the lines
around them, until the field rises and passes them. Nodes near bound nodes
weigh more, so a line gives way where it is free. The least rise is VALUE in
the toe and shrinks up the scale into a shallow fall near the top; a gentle
blur along the line rounds off the corners where a stretch meets the free
line. The stated falls are placed afterwards by the falls shaping, on the
smallest rises. A look may hold the start of every line as well
(`model own_rise_toe_hold WEIGHT`), so that free lines lift their valleys as the
bound ones do instead of sinking their starts into them.
"""

import functools

from falls import own_lines
from lookfile import CHANNELS, SIZE, index_node, node_index
from remap import restore, wendland

# Rounds of rising lines and pulled-back bound nodes; the misfit shrinks each round.
ROUNDS = 8
# Weight of a node at a bound node against a free one's 1, falling off with the distance.
HOLD = 50.0
# Reach of that weight, in grid steps: wide, so that a bound node's hold fades over many lines.
HOLD_REACH = 8
# Share of a channel's range above which a pooled stretch may fall.
SHOULDER = 0.85
# Reach of the hold on the start of every own-axis line, in grid steps.
TOE_REACH = 6


def pooled(values, weights):
    """The non-decreasing sequence nearest to values in weighted least squares
    (pooling adjacent violators into flat stretches)."""
    blocks = []  # [weighted sum, weight, count]
    for value, weight in zip(values, weights):
        blocks.append([value * weight, weight, 1])
        while len(blocks) > 1 and blocks[-2][0] * blocks[-1][1] > blocks[-1][0] * blocks[-2][1]:
            total, weight, count = blocks.pop()
            blocks[-1][0] += total
            blocks[-1][1] += weight
            blocks[-1][2] += count
    result = []
    for total, weight, count in blocks:
        result += [total / weight] * count
    return result


def hold_share(distance):
    """Smooth over HOLD_REACH, so that neighbouring lines pool alike."""
    return wendland(distance / HOLD_REACH)


@functools.lru_cache(maxsize=8)
def holds(anchor_nodes):
    """How firmly each node keeps its value when a line pools: firmly near a bound node,
    so a line gives way where it is free rather than where the look fixes it."""
    weights = [1.0] * SIZE ** 3
    span = range(-HOLD_REACH + 1, HOLD_REACH)
    offsets = [(dr, dg, db, HOLD * hold_share((dr * dr + dg * dg + db * db) ** 0.5))
               for dr in span for dg in span for db in span]
    for anchor in anchor_nodes:
        r0, g0, b0 = index_node(anchor)
        for dr, dg, db, share in offsets:
            r, g, b = r0 + dr, g0 + dg, b0 + db
            if share and 0 <= r < SIZE and 0 <= g < SIZE and 0 <= b < SIZE:
                weights[node_index(r, g, b)] += share
    return weights


def with_toe_hold(weights, lines, toe_hold):
    """weights with the start of every own-axis line held too, fading up the line.
    Where the field sinks into a valley along a line, pooling either lowers the line's start
    or lifts the valley; a line through a bound start can only lift it, while a free
    neighbour would sink its start to the valley floor, so the face at zero own input would
    dip deep between its bound nodes. Held alike, the lines lift their valleys alike and
    the face keeps near the model's smooth course."""
    if not toe_hold:
        return weights
    weights = list(weights)
    for line in lines:
        for step, node in enumerate(line[:TOE_REACH]):
            weights[node] += toe_hold * wendland(step / TOE_REACH)
    return weights


def blurred(values):
    """A 1-2-1 blur with the ends repeated: a positive kernel keeps a rising line rising."""
    padded = [values[0]] + list(values) + [values[-1]]
    return [(padded[k] + 2 * padded[k + 1] + padded[k + 2]) / 4 for k in range(len(values))]


def least_rise(level, rise):
    """The smallest step a pooled stretch takes at a level (0 darkest, 1 lightest of the
    channel): `rise` in the toe, less and less up the scale, and a fall near the top, where a
    print's dye runs out and a channel may sink a little as its input grows. It changes with
    the level everywhere, so that no two stretches tie and the falls shaping can choose among
    them by size."""
    return rise * (1 - level / SHOULDER)


def risen_line(values, weights, levels, rise):
    """The line nearest to values whose every step is at least its least rise: the least
    rises are taken off, the rest pooled into a non-decreasing line, and given back."""
    owed = [0.0]
    for a, b in zip(levels, levels[1:]):
        owed.append(owed[-1] + least_rise((a + b) / 2, rise))
    lifted = pooled([v - o for v, o in zip(values, owed)], weights)
    return blurred([v + o for v, o in zip(lifted, owed)])


def rising(column, lines, weights, rise):
    low, high = min(column), max(column)
    column = list(column)
    for line in lines:
        values = [column[n] for n in line]
        levels = [(v - low) / (high - low) for v in values]
        for node, value in zip(line, risen_line(values, [weights[n] for n in line], levels, rise)):
            column[node] = value
    return column


def risen_channel(column, channel, anchors, rise, toe_hold):
    lines = own_lines(channel)
    weights = with_toe_hold(holds(tuple(sorted(anchors))), lines, toe_hold)
    for _ in range(ROUNDS):
        column = restore(rising(column, lines, weights, rise), anchors)
    return column


def with_own_rise(look, field, anchors):
    """field with each channel made to rise along its own axis, where the look asks for it."""
    return [risen_channel(column, channel, {node: value for (node, c), value in anchors.items()
                                            if c == channel and (value > 0 or column[node] > 0)}, rise,
                          look.knob("own_rise_toe_hold", 0))
            if rise else column
            for channel, column, rise in zip(range(3), field, own_rises(look))]


def own_rises(look):
    """Each channel's least rise in the toe, 0 where the channel keeps the model's line."""
    return [look.knob("own_rise_" + name, 0) for name in CHANNELS]
