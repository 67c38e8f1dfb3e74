"""A channel that never falls along its own axis.

A look may state that a channel has no falls at all along its own input. Where
the model still dips there, typically on a flat floor where a lump of the face
below stands a little above the next plane, each line is walked down from its
top and every value is held at least a code under the one after it, so the lump
sinks into the floor rather than the floor rising over the whole line; a bound
node that cannot sink lifts the rest of its line instead. Switched on by
`model strict_rise 1`.
"""

from falls import own_lines, stated_falls


def sunk_line(values, line, fixed, step):
    """The line's values, each at least step under the next, moved as little as that takes."""
    for before, after in reversed(list(zip(line, line[1:]))):
        if values[before] > values[after] - step and before not in fixed:
            values[before] = values[after] - step
    for before, after in zip(line, line[1:]):
        if values[after] < values[before] + step and after not in fixed:
            values[after] = values[before] + step


def with_strict_rise(look, values, channel):
    """values rising by at least a code at every own-axis step, when the look states no falls."""
    if stated_falls(look, channel)[0] != 0 or not look.knob("strict_rise", 0):
        return values
    values = list(values)
    fixed = {i for (i, c) in look.fixed if c == channel}
    for line in own_lines(channel):
        sunk_line(values, line, fixed, 1.0 / look.levels)
    return values
