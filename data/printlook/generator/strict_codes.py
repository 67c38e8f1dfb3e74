"""A channel that never falls along its own axis keeps rising by a code at every step.

The model's strict rise (strict_rise.py) holds each own-axis step at least a code
high, but the soft floor under the smallest value and the later settling passes
round neighbours near the floor onto one code, so level steps come back. Each
line is walked up from its start after those passes and every value that does not
lie above the one before it is lifted to a code above it; a lift that meets the
next value carries on along the line, so the floor becomes a ramp of single codes
rather than a plateau. Bound nodes never move. Switched on by
`model settle_strict_rise 1`.
"""

from codes import code_of, code_text
from falls import own_lines, stated_falls
from move_guard import held_nodes


def lifted_line(column, line, held, levels):
    for before, after in zip(line, line[1:]):
        below = code_of(column[before], levels)
        if code_of(column[after], levels) <= below and after not in held:
            column[after] = code_text(below + 1, levels)


def settle_strict_rise(look, texts):
    """texts with every own-axis step of a channel stated never to fall rising by at least a code."""
    texts = [list(column) for column in texts]
    if not look.knob("settle_strict_rise", 0):
        return texts
    held = held_nodes(look)
    for channel, column in enumerate(texts):
        if stated_falls(look, channel)[0] != 0:
            continue
        held_here = {i for (i, c) in held if c == channel}
        for line in own_lines(channel):
            lifted_line(column, line, held_here, look.levels)
    return texts
