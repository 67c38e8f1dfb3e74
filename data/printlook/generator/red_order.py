"""Reds keep green above blue where their input does.

In dark and middle reds the grey axis's own tint (blue over green in the
shadows) and the model's turn of red towards magenta leave B above G even where
the input's g exceeds its b, and the per-order turns cannot reach that border:
the tint decides it, not the hue. On the print a red whose green exceeds its
blue keeps that order, and a red whose blue exceeds its green only by a little
often does not. So in the colours whose red leads, G is lifted onto a soft floor
under the output's G - B that rises with the input's g - b: a smooth maximum,
so no crease forms where the floor takes over. The floor's offset is bisected
until the reds with b above g keep their order as often as the look states.
A look may name one line of nodes (r, 1, 0) where B stays above G, as its
black-red toe lets blue run over green there. G's stated ranks are taken up
again afterwards. Switched on by `model red_order_slope S`: the floor rises
by S times the colour's R - B per step of g - b. The later passes move the
share a little; `model order_aim_rbg A` aims A percent off it.
"""

import math

from hue import NODES, order_counts, stated_shares
from lookfile import SIZE
from remap import remap_channel, smoothstep

# Steps by which red must lead blue before the floor holds fully.
LEAD_REACH = 2.0
# Width of the smooth maximum: where the floor and the model's gap are this
# close the result eases between them.
SOFTNESS = 0.001
# Steps of g - b, past the floor's offset, over which the floor levels off.
CEILING = 2.0
# Steps of b - g, past the floor's offset, over which the floor fades out.
REACH = 2.0
# The least room a lift leaves between G and R.
CLEARANCE = 0.002
# Bisection steps and range of the floor's offset, in steps of g - b.
STEPS = 12
OFFSET_RANGE = (-1.0, 8.0)
# Rounds of lifting and taking the ranks up again: each remap gives back part of the lift.
ROUNDS = 2


def lead_weight(node):
    """How fully the floor holds: by red's lead over blue alone, so that the lift
    does not change along g and G keeps rising along it."""
    r, _, b = node
    return smoothstep((r - b) / LEAD_REACH)


def spared(look, node):
    """Whether node lies on the line where the look lets B stay above G."""
    first, last = look.knob("red_order_spare_from", 0), look.knob("red_order_spare_to", -1)
    r, g, b = node
    return g == 1 and b == 0 and first <= r <= last


def floor_steps(steps):
    """The floor in steps of the slope: rising one for one up to the border, then
    levelling off, so reds far from it keep the gap the model gives them."""
    return steps if steps <= 0 else CEILING * math.tanh(steps / CEILING)


def reach_weight(steps):
    """Fades the floor out where b leads g by more than the offset: magentas keep their blue."""
    return smoothstep((steps + REACH) / REACH)


def soft_max(a, b):
    return (a + b + ((a - b) ** 2 + SOFTNESS ** 2) ** 0.5) / 2


def blue_envelope(blue):
    """B's running largest value along g: a floor over it rises along g, so the
    lifted G keeps rising along g wherever the model's G does."""
    envelope = list(blue)
    for i in range(len(blue)):
        if NODES[i][1] > 0:
            envelope[i] = max(envelope[i], envelope[i - SIZE])
    return envelope


def below_red(columns, i):
    """How far G may rise and stay under R: where B runs high towards magenta the
    floor would otherwise carry G past R."""
    return max(columns[0][i] - columns[1][i] - CLEARANCE, 0.0)


def floor_lifts(look, columns, offset):
    """How far each node's G - B is lifted onto the floor with the given offset."""
    slope = look.knob("red_order_slope", 0.0)
    blue = blue_envelope(columns[2])
    lifts = [0.0] * len(NODES)
    for i, node in enumerate(NODES):
        weight = lead_weight(node)
        if weight == 0 or spared(look, node):
            continue
        steps = node[1] - node[2] + offset
        gap = columns[1][i] - blue[i]
        # The floor scales with how far R stands over B, so near white, where little
        # chroma is left, it asks for as little room between G and B as there is.
        floor = slope * (columns[0][i] - columns[2][i]) * floor_steps(steps)
        lift = weight * reach_weight(steps) * (soft_max(gap, floor) - gap)
        lifts[i] = min(lift, below_red(columns, i)) if node[0] > node[1] else lift
    return lifts


def shaped(look, columns, anchors, offset):
    """columns with G lifted onto the floor and G's stated ranks taken up again."""
    lifts = floor_lifts(look, columns, offset)
    green = remap_channel(look, 1, [v + lift for v, lift in zip(columns[1], lifts)], anchors)
    return [columns[0], green, columns[2]]


def kept_share(columns, order):
    kept, total = order_counts(columns)
    return 100.0 * kept[order] / total[order]


def fitted_offset(look, columns, anchors, wanted):
    """The floor's offset at which the reds with b above g keep their order as often as wanted."""
    low, high = OFFSET_RANGE
    for _ in range(STEPS):
        middle = (low + high) / 2
        if kept_share(shaped(look, columns, anchors, middle), "rbg") > wanted:
            low = middle
        else:
            high = middle
    return (low + high) / 2


def with_red_order(look, columns, anchors):
    """columns with G lifted over B in the reds whose g leads b (and in some where b leads a little)."""
    if not look.knob("red_order_slope", 0):
        return columns
    wanted = stated_shares(look).get("rbg")
    wanted = None if wanted is None else wanted + look.knob("order_aim_rbg", 0.0)
    for _ in range(ROUNDS):
        offset = fitted_offset(look, columns, anchors, wanted) if wanted is not None else 0.0
        columns = shaped(look, columns, anchors, offset)
    return columns
