"""A channel that never falls along its own axis.

A look may state that a channel has no falls at all along its own input. Where
the model still dips there, typically on a flat floor where a lump of the face
below stands a little above the next plane, each line is walked down from its
top and every value is held at least a code under the one after it, so the lump
sinks into the floor rather than the floor rising over the whole line; a bound
node that cannot sink lifts the rest of its line instead. Switched on by
`model strict_rise 1`.
"""

from codes import code_of, code_text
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
    fixed = look.fixed_nodes(channel)
    for line in own_lines(channel):
        sunk_line(values, line, fixed, 1.0 / look.levels)
    return values


def settle_rise_after_tilts(look, texts):
    """texts with the channel's own-axis rises restored on codes after the finished values' tilts.

    The tilts that bring the mean steps to the stated ones are held off at the grey
    axis, which the look binds, so a line leaving a grey node can start a code or a
    few under it. Those nodes are sunk or lifted on codes as with_strict_rise does on
    the model's values; zeros stay, so runs of zeros keep their equal neighbours.
    Switched on with `model strict_rise 2`."""
    if look.knob("strict_rise", 0) < 2:
        return texts
    texts = [list(column) for column in texts]
    for channel, column in enumerate(texts):
        if stated_falls(look, channel)[0] != 0:
            continue
        codes = [code_of(t, look.levels) for t in column]
        fixed = look.fixed_nodes(channel) | {i for i, code in enumerate(codes) if code == 0}
        for line in own_lines(channel):
            risen = list(codes)
            sunk_line(risen, [i for i in line if codes[i] > 0], fixed, 1)
            for i in line:
                if risen[i] != codes[i]:
                    column[i] = code_text(risen[i], look.levels)
    return texts
