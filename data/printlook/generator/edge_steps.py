"""A steep edge where a channel climbs out of a clipped region.

Where a dye layer clips, the print does not always fade in from zero: across
the clipped region's edge a channel may jump. A look states such a jump as the
step of one channel between two neighbouring nodes. The side of the edge beyond
the jump is raised towards a shoulder that has the stated step's height at its
node and falls away smoothly across the edge (a bowl over the two other axes);
along the step's own axis the shoulder stays level, so raising a line to it
adds no fall, and it keeps rising gently there, so that a raised line has no
level run. A smooth maximum joins the shoulder to the field, and the near
side keeps its values, so the jump stays where the look puts it.

A jump out of a plateau well above zero is not a shoulder of its own height:
there the far side is lifted by what the field lacks at the far node, fading
across the edge and dying away along the axis while the field climbs on, so
the lines beside the jumping one follow it without a cliff of their own
(`model edge_lift REACH`, the nodes along the axis the lift takes to fade).
"""

import functools

from lookfile import CHANNELS, SIZE, index_node, node_index
from remap import smoothstep

# How softly the shoulder joins the field: the width of the smooth maximum.
JOIN = 0.01
# The shoulder's rise per node along the jump's axis: about the least rise of the
# field's own toe there, so a raised line climbs on as the unraised one would.
RISE = 0.004


def smooth_max(a, b):
    """max(a, b) with the corner rounded off; never below the larger by more than JOIN / 2."""
    return (a + b + ((a - b) ** 2 + JOIN * JOIN) ** 0.5 - JOIN) / 2


def shoulder_share(across2, width):
    """Share of the shoulder's height at a squared distance across the edge."""
    t = across2 / (width * width)
    return (1 - t) ** 3 if t < 1 else 0.0


def jump_axis(near, far):
    moved = [axis for axis in range(3) if near[axis] != far[axis]]
    if len(moved) != 1 or far[moved[0]] - near[moved[0]] != 1:
        raise ValueError("a stated jump joins %s to its next node along one axis, not %s" % (near, far))
    return moved[0]


def raised_beyond(values, near, far, height, width):
    """values with the far side of the edge raised towards a shoulder of the given height at far."""
    axis = jump_axis(near, far)
    raised = list(values)
    for i in range(SIZE ** 3):
        node = index_node(i)
        if node[axis] < far[axis]:
            continue
        across2 = sum((node[a] - far[a]) ** 2 for a in range(3) if a != axis)
        share = shoulder_share(across2, width)
        if share > 0:
            # JOIN / 2 makes up what the smooth maximum gives away where the shoulder is well above.
            shoulder = (height + JOIN / 2) * share + RISE * (node[axis] - far[axis])
            raised[i] = smooth_max(values[i], shoulder)
    raised[node_index(*far)] = height
    return raised


def lift_share(along, reach):
    """Share of the lift left a number of nodes past the jump along its axis: level at the jump,
    so the line goes on from it as the field did, and fading fastest where the field climbs."""
    return 1 - smoothstep(along / reach)


def lifted_beyond(values, near, far, height, channel, width, reach):
    """values with the far side of the edge lifted so that far reaches the given height.

    Across the channel's own axis the lift fades as it does along the jump, level at
    first and over its whole reach, so the field's own climb takes it up: the channel
    gains no falls along its own axis there."""
    lift = height - values[node_index(*far)]
    lifted = list(values)
    for i, share in lift_shares(near, far, channel, width, reach):
        lifted[i] = values[i] + lift * share
    lifted[node_index(*far)] = height
    return lifted


@functools.lru_cache(maxsize=None)
def lift_shares(near, far, channel, width, reach):
    """(node, share of the lift) past the far node; the same for every finishing of a jump."""
    axis = jump_axis(near, far)
    shares = []
    for i in range(SIZE ** 3):
        node = index_node(i)
        if node[axis] < far[axis]:
            continue
        across2 = sum((node[a] - far[a]) ** 2 for a in range(3) if a not in (axis, channel))
        share = shoulder_share(across2, width) * lift_share(node[axis] - far[axis], reach)
        if channel != axis:
            share *= lift_share(abs(node[channel] - far[channel]), reach)
        shares.append((i, share))
    return tuple(shares)


def with_edge_steps(look, values, channel):
    """values with the channel's stated jumps built in, from the near node's chosen value or, where
    the look states only the step, from the value the field has there."""
    width = look.knob("edge_width", 0)
    if not width:
        return values
    reach = look.knob("edge_lift", 0)
    chosen = look.chosen()
    for near, far, name, step in look.jumps:
        if CHANNELS.index(name) != channel:
            continue
        start = float(chosen.get((node_index(*near), channel), values[node_index(*near)]))
        if reach:
            values = lifted_beyond(values, near, far, start + step, channel, width, reach)
        else:
            values = raised_beyond(values, near, far, start + step, width)
    return values
