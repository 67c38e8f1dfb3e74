"""Falls the later passes bring back outside the box where a look places them, bridged.

The falls shaping (fall_places.py) keeps a channel's own-axis falls in the box the
look states, but the slice fits and the passes after it bend some lines of the
field down again elsewhere, as shallow dips. Each such dip is bridged by a
straight climb to where its line is back up (dips.py), before the step and bend
caps smooth the field, so that the falls left are the shaped ones. The few that
the settling passes on codes carry across are bridged again at the end, by a
few codes.
"""

from codes import code_text
from counts import settle_falls
from dips import held_outside
from fall_places import in_box, placed_box
from falls import own_lines
from lookfile import CHANNELS, SIZE


def with_falls_held_in_place(look, values, channel):
    """values with every own-axis fall that starts outside the look's box for the channel bridged."""
    box = placed_box(look, channel)
    if box is None:
        return values
    bound = set(range(SIZE ** 3)).difference(look.free_nodes(channel))
    return held_outside(values, own_lines(channel), lambda line, k: in_box(line[k], box), bound)


def settle_falls_in_place(look, texts):
    """texts with the falls the settling passes left outside a look's boxes bridged again, on codes,
    and the stated count made up inside the boxes (counts.py)."""
    texts = [list(column) for column in texts]
    for kind, args, stated in look.targets:
        channel = CHANNELS.index(args[0]) if kind == "falls" else None
        if channel is None or placed_box(look, channel) is None:
            continue
        values = [float(t) for t in texts[channel]]
        for i, (before, after) in enumerate(zip(values, with_falls_held_in_place(look, values, channel))):
            if after != before:
                texts[channel][i] = code_text(round(after * look.levels), look.levels)
        settle_falls(look, texts[channel], channel, int(stated))
    return texts
