"""The stated depth of a channel's falls along its own axis, as a limit.

Where the model dips along a channel's own axis deeper than the look's
largest fall, typically in the toe where the other two channels are high, a
look may hold the dip up so that no step falls by more than that. Holding it
up from the start of each line keeps the channel's smaller falls where they
are. Looks with many listed nodes inside their dips do without: a held-up
line would fall all the more onto the next listed node. A look whose listed
nodes hold a dip of their own may instead bring the free nodes before such a
listed node down to it.

Where a look states only the table's deepest fall, in one channel, the other
channels may be held a little shallower than it (`model hold_other_falls 1`), so
that the stated fall stays the deepest of the table. Where that fall lies between
two listed nodes, the look may hold its free steps a little shallower as well
(`model listed_fall_alone 1`), so that no free step ties with it.
"""

from falls import held_falls, own_lines, stated_falls
from lookfile import CHANNELS
from placed_falls import DEPTH_MARGIN


def with_fall_depth(look, values, channel):
    """values with no free step along the own axis falling deeper than stated."""
    depth = free_fall_depth(look, channel)
    if depth is None or not look.knob("hold_fall_depth", 0):
        return values
    values = held_falls(look, values, channel, lambda before, node: depth)
    if look.knob("hold_before_listed", 0):
        # Each line's nodes are its own: held line by line or after all lines, alike.
        for line in own_lines(channel):
            held_down_before_listed(look, values, line, channel, depth)
    return values


def free_fall_depth(look, channel):
    """How deep a free step along the channel's own axis may fall, or None when not held."""
    depth = stated_falls(look, channel)[1]
    if depth is None:
        return depth_below_other_channels(look)
    return depth - DEPTH_MARGIN if look.knob("listed_fall_alone", 0) else depth


def depth_below_other_channels(look):
    """How deep a channel with no stated depth of its own may fall: a little shallower than the
    deepest fall stated for any other channel, when the look asks for it."""
    if not look.knob("hold_other_falls", 0):
        return None
    depths = [stated_falls(look, channel)[1] for channel in range(len(CHANNELS))]
    stated = [depth for depth in depths if depth is not None]
    return max(stated) - DEPTH_MARGIN if stated else None


def held_down_before_listed(look, values, line, channel, depth):
    """Where a line falls onto a listed node deeper than stated, the free nodes before it come down
    (from the listed node backwards) instead, so that the listed node keeps its value."""
    for node, after in reversed(list(zip(line, line[1:]))):
        if (node, channel) not in look.fixed:
            values[node] = min(values[node], values[after] + depth)
