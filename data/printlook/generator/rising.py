"""Channels that never fall along their own axis, eased into their listed nodes.

A look may state that a channel never falls as its own input rises. The passes
that shape the rest of the channel can leave a free node just before a listed
one higher than it, most often next to a corner, where the listed value is a
little below what its neighbours were carried to. The free nodes from the last
one below the listed value up to the listed node are set on a straight ramp
between the two, so the line rises into the listed node as it does elsewhere.
A look switches this on with `model rise_into_listed 1`.
"""

from codes import code_of, code_text
from falls import own_lines, stated_falls


def ramp_start(values, line, end, free):
    """The position before end of the last node below the value at end, or None
    when a listed node or the line's start comes first."""
    start = end - 1
    while start >= 0 and values[line[start]] >= values[line[end]]:
        if line[start] not in free:
            return None
        start -= 1
    return start if start >= 0 else None


def ramped(texts, line, start, end, levels):
    low, high = code_of(texts[line[start]], levels), code_of(texts[line[end]], levels)
    for k in range(start + 1, end):
        texts[line[k]] = code_text(round(low + (high - low) * (k - start) / (end - start)), levels)


def rise_into_listed(look, column, channel):
    free = set(look.free_nodes(channel))
    values = [float(t) for t in column]
    for line in own_lines(channel):
        for end in range(1, len(line)):
            if line[end] not in free and values[line[end - 1]] > values[line[end]]:
                start = ramp_start(values, line, end, {n for n in line if n in free})
                if start is not None:
                    ramped(column, line, start, end, look.levels)


def with_rising_lines(look, texts):
    """texts with each never-falling channel rising into its listed nodes."""
    if not look.knob("rise_into_listed", 0):
        return texts
    texts = [list(column) for column in texts]
    for channel in range(3):
        if stated_falls(look, channel)[0] == 0:
            rise_into_listed(look, texts[channel], channel)
    return texts
