"""Where a channel's deepest own-axis fall lies, and how deep its falls may be off the faces.

A look may say where a channel falls deepest along its own axis (`deepest C r g b`:
the step from (r, g, b) to its next node along C's own axis falls by the stated
`largest_fall`, and every other own-axis fall of C is shallower), and that deep
falls keep to the rim of the cube (`model face_fall_level V`: every own-axis fall
deeper than V has both nodes within rim_falls.FACE_REACH nodes of an outer face).

The stated step is dented (or raised) to the stated depth by a smooth mound that
starts at its far node, fades across the two other axes and dies away along the
own axis, so the lines beside it dip alike and climb back within a few nodes.
Every other fall is then held up from the start of its line, as the stated depth
holds a look's dips (fall_depth.py), to a little less than the stated depth and,
off the faces, to a little less than the face level. The finished table is
settled on codes at the end, where rounding and the settling passes leave the
stated step a few codes off.
"""

from codes import code_of
from counts import LONGEST_MOVE, reach_depth
from falls import held_falls, stated_falls
from lookfile import CHANNELS, SIZE, STRIDES, index_node, node_index
from remap import smoothstep
from rim_falls import FACE_REACH, at_rim, with_rim_falls

# Reach of the dent across the two other axes and along the own axis, in grid steps.
DENT_WIDTH = 3
DENT_REACH = 4
# How much shallower than the stated depth every other fall is held: a few dozen
# codes, so that no later settling of a code or two makes one as deep.
DEPTH_MARGIN = 0.0005
# How much shallower than the face level a fall off the faces is held.
FACE_MARGIN = 0.0003
HOLD_ROUNDS = 3


def placed_step(look, channel):
    """(near, far) node indices of the channel's stated deepest fall, or None."""
    for name, node in look.deepest:
        if CHANNELS.index(name) == channel:
            near = node_index(*node)
            return near, near + STRIDES[channel]
    return None


def dent_share(node, end, channel, outward):
    """Share of the dent at a node: whole on the step's end node, fading across the other
    axes and along the own axis away from the step (outward +1 beyond the far node, -1
    before the near one)."""
    along = outward * (node[channel] - end[channel])
    if along < 0:
        return 0.0
    across2 = sum((node[a] - end[a]) ** 2 for a in range(3) if a != channel)
    t = across2 / (DENT_WIDTH * DENT_WIDTH)
    across = (1 - t) ** 3 if t < 1 else 0.0
    return across * (1 - smoothstep(along / DENT_REACH))


def dented(look, values, channel, step, depth):
    """values with the step made the stated depth: the far side sinks and, where the look
    gives it a share (`model deepest_lift_share`), the near side rises by that share, so
    that fewer values on either side cross a stated level."""
    near, far = step
    extra = depth - (values[near] - values[far])
    lift = look.knob("deepest_lift_share", 0.0)
    ends = ((index_node(far), 1, -(1 - lift)), (index_node(near), -1, lift))
    moved = list(values)
    for i in range(SIZE ** 3):
        if (i, channel) in look.fixed:
            continue
        node = index_node(i)
        moved[i] += extra * sum(sign * dent_share(node, end, channel, outward)
                                for end, outward, sign in ends if sign)
    return moved


def fall_limit(look, before, node, depth):
    """How deep the step from before to node may fall."""
    limit = depth - DEPTH_MARGIN if depth is not None else float("inf")
    level = look.knob("face_fall_level", 0)
    if level and not at_rim(before, node, FACE_REACH):
        limit = min(limit, level - FACE_MARGIN)
    return limit


def held(look, values, channel, step, depth):
    """values with every free own-axis fall but the placed one held to its limit."""
    return held_falls(look, values, channel, lambda before, node: fall_limit(look, before, node, depth), step)


def with_placed_falls(look, values, channel):
    """values with the channel's deepest fall at its stated place and its other falls held."""
    step = placed_step(look, channel)
    if step is None and not look.knob("face_fall_level", 0):
        return values
    values = with_rim_falls(look, values, channel)
    depth = stated_falls(look, channel)[1]
    if step is None or depth is None:
        return held(look, values, channel, None, None)
    for _ in range(HOLD_ROUNDS):
        values = held(look, dented(look, values, channel, step, depth), channel, step, depth)
    return values


def settle_placed_falls(look, texts):
    """texts with each placed fall at the stated depth where the settling passes left it a few codes off."""
    texts = [list(column) for column in texts]
    for channel, column in enumerate(texts):
        step = placed_step(look, channel)
        depth = stated_falls(look, channel)[1]
        if step is None or depth is None:
            continue
        precision = look.precisions[("largest_fall", (CHANNELS[channel],))]
        fall = float(column[step[0]]) - float(column[step[1]])
        if abs(fall - depth) > precision:
            codes = [code_of(t, look.levels) for t in column]
            reach_depth(look, column, channel, codes, (None, step[0], step[1]), depth, precision, LONGEST_MOVE)
    return texts
