"""Deep falls kept to the rim of the cube.

A look may say that every own-axis fall deeper than a level lies within a few
nodes of an outer face (`model face_fall_level V`; FACE_REACH nodes, the rim its
measure counts too, rim_measures.py). Off the rim each fall of a channel along
its own axis is eased onto the level by a smooth saturation (falls well below it
stay as they are); on the rim the level doubles with each layer towards the face,
so that the lines just inside the rim come up a little with the lines off it and
no cliff parts them. What a stretch of the line gains is taken from its rises
in proportion, so that every fall stays a fall, every rise a rise, and the
stretch's ends (the line's ends and its listed nodes) keep their values. The
trough of a dip off the rim comes up and the climb out of it eases alike on
neighbouring lines.
"""

from chroma import eased as eased_depth
from falls import own_lines
from lookfile import SIZE, index_node

FACE_REACH = 2
# Falls up to this share of the level stay as they are; deeper ones saturate onto it.
KNEE_SHARE = 0.6
# How far below the level the saturation ends, so that rounding leaves no fall at it.
LEVEL_MARGIN = 0.0003
# How much deeper a fall may be with each layer of the rim towards the face.
RIM_GAIN = 2.0


def near_face(node, reach):
    return any(x <= reach or x >= SIZE - 1 - reach for x in node)


def at_rim(before, node, reach):
    return near_face(index_node(before), reach) and near_face(index_node(node), reach)


def rim_layer(i, reach):
    """0 off the rim, then 1 for the rim's innermost layer up to reach + 1 on an outer face."""
    distance = min(min(x, SIZE - 1 - x) for x in index_node(i))
    return max(reach + 1 - distance, 0)


def step_level(before, node, reach, level):
    """How deep a fall from before to node may be eased to: the level off the rim, more on it."""
    return level * RIM_GAIN ** min(rim_layer(before, reach), rim_layer(node, reach))


def eased_stretch(values, stretch, levels):
    """New values of a stretch of nodes whose falls are eased onto their levels, its rises rescaled."""
    steps = [values[b] - values[a] for a, b in zip(stretch, stretch[1:])]
    return rebuilt_stretch(values, stretch, [-eased_depth(-s, level, KNEE_SHARE) if s < 0 else s
                                             for s, level in zip(steps, levels)])


def rebuilt_stretch(values, stretch, steps):
    """The stretch's values from new steps, what they gain over the old ones taken from their rises
    in proportion, so that both ends keep their values and no rise turns into a fall; None if the
    rises cannot pay for it."""
    gained = sum(steps) - (values[stretch[-1]] - values[stretch[0]])
    rises = sum(s for s in steps if s > 0)
    if not gained or rises <= gained:
        return None
    share = 1 - gained / rises
    rebuilt = [values[stretch[0]]]
    for s in steps:
        rebuilt.append(rebuilt[-1] + (s * share if s > 0 else s))
    # The sum of the steps reaches the far end only to rounding: the end keeps its own value.
    rebuilt[-1] = values[stretch[-1]]
    return rebuilt


def stretches(line, fixed):
    """The line cut at its listed nodes: each piece keeps both its ends."""
    cuts = [0] + [k for k in range(1, SIZE - 1) if line[k] in fixed] + [SIZE - 1]
    return [line[a:b + 1] for a, b in zip(cuts, cuts[1:])]


def with_rim_falls(look, values, channel):
    """values with the channel's own-axis falls off the rim eased under the look's level."""
    level = look.knob("face_fall_level", 0)
    if not level:
        return values
    fixed = look.fixed_nodes(channel)
    values = list(values)
    for line in own_lines(channel):
        for stretch in stretches(line, fixed):
            levels = [step_level(a, b, FACE_REACH, level - LEVEL_MARGIN) for a, b in zip(stretch, stretch[1:])]
            eased = eased_stretch(values, stretch, levels)
            if eased:
                for node, value in zip(stretch, eased):
                    values[node] = value
    return values
