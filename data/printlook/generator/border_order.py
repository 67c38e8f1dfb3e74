"""Colours keep their two lesser channels in the input's order near a border of two orders.

In dark and middle reds the grey axis's own tint (blue over green in the
shadows) and the model's turn of red towards magenta leave B above G even where
the input's g exceeds its b, and the per-order turns cannot reach that border:
the tint decides it, not the hue. On the print a red whose green exceeds its
blue keeps that order, and a red whose blue exceeds its green only by a little
often does not. In the same way a blue whose green exceeds its red keeps G over
R almost always. So in the colours whose lead channel (red, blue) stands over
the under channel (B, R), G is lifted onto a soft floor under the output's
G minus the under channel that rises with the input's g minus the under input:
a smooth maximum, so no crease forms where the floor takes over. The floor's
offset is bisected until the border's order keeps its share as the look states
(r > b > g for the reds, b > g > r for the blues). A look may name one line of
nodes (r, 1, 0) where B stays above G, as its black-red toe lets blue run over
green there. G's stated ranks are taken up again afterwards. Switched on per
border by `model red_order_slope S` or `model blue_order_slope S`: the floor
rises by S times the colour's lead minus under channel per step. The later
passes move the share a little; `model red_order_aim A` (`blue_order_aim`)
aims A percent off it.
"""

import math
from collections import namedtuple

from hue import NODES, order_counts, stated_shares
from lookfile import SIZE
from remap import remap_channel, smoothstep
from zero_funnel import soft_max

# A border: the knobs' prefix; the channel G is lifted over; the two channels
# (first, second) whose inputs' difference says how fully the floor holds and
# whose outputs' difference sizes it; the channel G must stay under where its
# input leads g; the order whose share the offset is fitted to;
# whether that share falls as the offset grows (it does where the order is the
# one on the under channel's side of the border); and the range the offset is
# sought in, in steps of g minus the under input: the reds' floor reaches into
# the colours whose blue leads, the blues' only eases in at its border.
Border = namedtuple("Border", "prefix under pair cap order falls offsets")
BORDERS = (Border("red_order_", 2, (0, 2), 0, "rbg", True, (-1.0, 8.0)),
           Border("blue_order_", 0, (2, 0), 2, "bgr", False, (-3.0, 2.0)))
GREEN = 1
# Steps by which the pair's first input must lead its second before the floor holds fully.
LEAD_REACH = 2.0
# Width of the smooth maximum: where the floor and the model's gap are this
# close the result eases between them.
SOFTNESS = 0.001
# Steps of g minus the under input, past the floor's offset, over which the floor levels off.
CEILING = 2.0
# Steps of the under input minus g, past the floor's offset, over which the floor fades out.
REACH = 4.0
# The least room a lift leaves between G and the capping channel.
CLEARANCE = 0.002
# Bisection steps of the floor's offset.
STEPS = 12
# Rounds of lifting and taking the ranks up again: each remap gives back part of the lift.
ROUNDS = 2


def lead_weight(border, node):
    """How fully the floor holds: by the first input's lead over the second alone,
    so that the lift does not change along g and G keeps rising along it."""
    first, second = border.pair
    return smoothstep((node[first] - node[second]) / LEAD_REACH)


def spared(look, border, node):
    """Whether node lies on the line where the look lets B stay above G."""
    first = look.knob(border.prefix + "spare_from", 0)
    last = look.knob(border.prefix + "spare_to", -1)
    r, g, b = node
    return g == 1 and b == 0 and first <= r <= last


def floor_steps(steps):
    """The floor in steps of the slope: rising one for one up to the border, then
    levelling off, so colours far from it keep the gap the model gives them."""
    return steps if steps <= 0 else CEILING * math.tanh(steps / CEILING)


def reach_weight(steps):
    """Fades the floor out where the under input leads g by more than the offset:
    magentas keep their blue over green, and their red."""
    return smoothstep((steps + REACH) / REACH)


def envelope_along_green(under):
    """The under channel's running largest value along g: a floor over it rises
    along g, so the lifted G keeps rising along g wherever the model's G does."""
    envelope = list(under)
    for i in range(len(under)):
        if NODES[i][GREEN] > 0:
            envelope[i] = max(envelope[i], envelope[i - SIZE])
    return envelope


def below_cap(border, columns, i):
    """How far G may rise and stay under the capping channel: where the under
    channel runs high the floor would otherwise carry G past it."""
    return max(columns[border.cap][i] - columns[GREEN][i] - CLEARANCE, 0.0)


def floor_lifts(look, border, columns, offset):
    """How far each node's G is lifted onto the floor with the given offset."""
    slope = look.knob(border.prefix + "slope", 0.0)
    first, second = border.pair
    under = envelope_along_green(columns[border.under])
    lifts = [0.0] * len(NODES)
    for i, node in enumerate(NODES):
        weight = lead_weight(border, node)
        if weight == 0 or spared(look, border, node):
            continue
        steps = node[GREEN] - node[border.under] + offset
        gap = columns[GREEN][i] - under[i]
        # The floor scales with the colour's own spread between the pair, so near
        # white, where little chroma is left, it asks for as little room.
        floor = slope * (columns[first][i] - columns[second][i]) * floor_steps(steps)
        lift = weight * reach_weight(steps) * (soft_max(gap, floor, SOFTNESS) - gap)
        lifts[i] = min(lift, below_cap(border, columns, i)) if node[border.cap] > node[GREEN] else lift
    return lifts


def shaped(look, border, columns, anchors, offset):
    """columns with G lifted onto the floor and G's stated ranks taken up again."""
    lifts = floor_lifts(look, border, columns, offset)
    green = remap_channel(look, GREEN, [v + lift for v, lift in zip(columns[GREEN], lifts)], anchors)
    return [green if c == GREEN else column for c, column in enumerate(columns)]


def kept_share(columns, order):
    kept, total = order_counts(columns)
    return 100.0 * kept[order] / total[order]


def fitted_offset(look, border, columns, anchors, wanted):
    """The floor's offset at which the border's order keeps its order as often as wanted."""
    low, high = border.offsets
    for _ in range(STEPS):
        middle = (low + high) / 2
        share = kept_share(shaped(look, border, columns, anchors, middle), border.order)
        if (share > wanted) == border.falls:
            low = middle
        else:
            high = middle
    return (low + high) / 2


def with_border(look, border, columns, anchors):
    if not look.knob(border.prefix + "slope", 0):
        return columns
    wanted = stated_shares(look).get(border.order)
    wanted = None if wanted is None else wanted + look.knob(border.prefix + "aim", 0.0)
    for _ in range(ROUNDS):
        offset = fitted_offset(look, border, columns, anchors, wanted) if wanted is not None else 0.0
        columns = shaped(look, border, columns, anchors, offset)
    return columns


def with_border_orders(look, columns, anchors):
    """columns with G lifted over the under channel near each border the look switches on."""
    for border in BORDERS:
        columns = with_border(look, border, columns, anchors)
    return columns
