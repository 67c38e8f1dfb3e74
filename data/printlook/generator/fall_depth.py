"""The stated depth of a channel's falls along its own axis, as a limit.

Where the model dips along a channel's own axis deeper than the look's
largest fall, typically in the toe where the other two channels are high, a
look may hold the dip up so that no step falls by more than that. Holding it
up from the start of each line keeps the channel's smaller falls where they
are. Looks with many listed nodes inside their dips do without: a held-up
line would fall all the more onto the next listed node.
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
    return values
