"""The stated depth of a channel's falls along its own axis, as a limit.

Where the model dips along a channel's own axis deeper than the look's
largest fall, typically in the toe where the other two channels are high, a
look may hold the dip up so that no step falls by more than that. Holding it
up from the start of each line keeps the channel's smaller falls where they
are. Looks with many listed nodes inside their dips do without: a held-up
line would fall all the more onto the next listed node. A look whose listed
nodes hold a dip of their own may instead bring the free nodes before such a
listed node down to it.
"""

from falls import own_lines, stated_falls


def with_fall_depth(look, values, channel):
    """values with no free step along the own axis falling deeper than stated."""
    depth = stated_falls(look, channel)[1]
    if depth is None or not look.knob("hold_fall_depth", 0):
        return values
    values = list(values)
    for line in own_lines(channel):
        for before, node in zip(line, line[1:]):
            if (node, channel) not in look.fixed:
                values[node] = max(values[node], values[before] - depth)
        if look.knob("hold_before_listed", 0):
            held_down_before_listed(look, values, line, channel, depth)
    return values


def held_down_before_listed(look, values, line, channel, depth):
    """Where a line falls onto a listed node deeper than stated, the free nodes before it come down
    (from the listed node backwards) instead, so that the listed node keeps its value."""
    for node, after in reversed(list(zip(line, line[1:]))):
        if (node, channel) not in look.fixed:
            values[node] = min(values[node], values[after] + depth)
