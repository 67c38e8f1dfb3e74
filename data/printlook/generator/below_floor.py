"""Stated counts of values below the black level settled on codes.

The remap brings the count of a channel's values under the black entry's close
to the stated one, but the grey axis keeps it from acting near black, where
those values lie. The few still on the wrong side are settled on codes: the
values closest to the black level cross it by the least step that does, so
nothing else moves. A channel whose dip is stated to keep to a box
(floor_box.py) crosses only inside it.
"""

from codes import code_of
from counts import LONGEST_MOVE, moved_across
from floor_box import inside, stated_box
from lookfile import CHANNELS
from move_guard import keeps_step_kinds, own_axis


def settle_below_floor(look, texts):
    """texts with each stated count below the black level met where a few values miss it."""
    texts = [list(column) for column in texts]
    if look.knob("settle_below_floor", 0):
        for kind, args, stated in look.targets:
            if kind == "below_floor":
                channel = CHANNELS.index(args[0])
                settle_channel(look, texts[channel], channel, int(stated))
    return texts


def settle_channel(look, column, channel, stated):
    codes = [code_of(t, look.levels) for t in column]
    floor = codes[0]
    missing = stated - sum(c < floor for c in codes)
    near = [i for i in look.free_nodes(channel) if abs(codes[i] - floor) <= LONGEST_MOVE and may_sink(look, channel, i)]
    own = own_axis(channel)
    # Values whose own-axis steps keep their kinds cross first, so the stated falls stay as they are.
    if missing > 0:
        above = sorted((i for i in near if codes[i] >= floor),
                       key=lambda i: (not keeps_step_kinds(codes, i, floor - 1, own), codes[i]))
        moved_across(column, above[:missing], floor - 1, look.levels)
    elif missing < 0:
        below = sorted((i for i in near if codes[i] < floor),
                       key=lambda i: (not keeps_step_kinds(codes, i, floor, own), -codes[i]))
        moved_across(column, below[:-missing], floor, look.levels)


def may_sink(look, channel, node):
    """Whether the node lies where the channel may go below its black level."""
    ranges = stated_box(look, channel)
    return ranges is None or inside(node, ranges)
