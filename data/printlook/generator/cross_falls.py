"""How often a channel falls along another input's axis, shaped as its own falls are.

Across axes a print's channels fall often: one dye's density grows with
another input and takes some of the first channel's output with it. The
model couples the channels more weakly than a look may state, so a look may
shape a channel's steps along another axis (`model cross_falls_R_b 1`) through
the same monotone map of step sizes as its own falls, to the stated count and,
where stated, depth; both ends of every line stay where they were, and so does
the grey axis, which crosses those lines and keeps its tone curve. Where a
channel mostly falls along the axis and the look states fewer falls
(`model cross_fewer_C_a 1`), its shallowest falls turn into rises and the
rest fall deeper to keep each line's ends, since its few rises could not give
back what the turned falls gain.
"""

from falls import Refining, shape_along
from lookfile import CHANNELS, SIZE, node_index

# Across an axis a deeper map also falls more often: half of each correction, over more rounds,
# settles where a whole one swings between too few and too deep.
CROSS_REFINING = Refining(rounds=12, power=0.5)
# Falls that take back what the turned ones gain deepen by about the share they take.
FEWER_REFINING = Refining(rounds=12, power=0.5, from_falls=True, deepening=0.02)


def stated_cross_falls(look, channel):
    """{axis: (count, depth)} of the channel's stated falls along other axes; either may be None."""
    found = {}
    for kind, args, value in look.targets:
        if kind in ("falls_cross", "largest_fall_cross") and args[0] == CHANNELS[channel]:
            count, depth = found.get(args[1], (None, None))
            found[args[1]] = (value, depth) if kind == "falls_cross" else (count, value)
    return found


def shape_cross_falls(look, channel, column, anchors, finish):
    """column with its falls along each axis the look switches on shaped to the stated ones."""
    for axis, stated in sorted(stated_cross_falls(look, channel).items()):
        if look.knob("cross_falls_%s_%s" % (CHANNELS[channel], axis), 0):
            grey = {(node_index(k, k, k), channel): column[node_index(k, k, k)] for k in range(SIZE)}
            held = {**grey, **anchors}
            fewer = look.knob("cross_fewer_%s_%s" % (CHANNELS[channel], axis), 0)
            refining = FEWER_REFINING if fewer else CROSS_REFINING
            column = shape_along(look, channel, "rgb".index(axis), column, held, finish, stated, refining)
    return column
