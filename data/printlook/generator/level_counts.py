"""Stated counts of values below or above a level, settled on codes.

The remap places a channel's values on either side of a stated level, but the
easing near the bounds and the rounding to codes can leave a value or two a
code on the wrong side. The free values nearest the level on the wrong side
cross it by the least step of codes that does, and only where every step along
the channel's own axis keeps its kind, so no fall or level step appears.
Switched on by `model settle_level_counts 1`.
"""

from codes import code_near, code_of, code_text
from counts import MOST_MOVES, inside_bounds
from lookfile import CHANNELS
from move_guard import keeps_step_kinds, own_axis


def crossing_code(look, channel, code, level, below):
    """The code nearest a value's that lies on the wanted side of level, or None."""
    def wanted(candidate, value):
        return (value < level if below else value > level) and inside_bounds(look, channel, candidate)

    return code_near(code / look.levels, look.levels, 2, wanted)


def settle_level(look, column, channel, level, stated, below):
    values = [float(t) for t in column]
    inside = [v < level if below else v > level for v in values]
    missing = stated - sum(inside)
    if not 0 < abs(missing) <= MOST_MOVES:
        return
    codes = [code_of(t, look.levels) for t in column]
    # Missing values come in from the wanted side's edge; surplus ones leave over it.
    joining = missing > 0
    candidates = sorted((i for i in look.free_nodes(channel) if inside[i] != joining),
                        key=lambda i: abs(values[i] - level))
    moved = 0
    for i in candidates:
        code = crossing_code(look, channel, codes[i], level, below == joining)
        if moved == abs(missing) or code is None:
            break
        if keeps_step_kinds(codes, i, code, own_axis(channel)):
            codes[i] = code
            column[i] = code_text(code, look.levels)
            moved += 1


def settle_level_counts(look, texts):
    """texts with each stated count below or above a level met where a code or two misses it."""
    texts = [list(column) for column in texts]
    if not look.knob("settle_level_counts", 0):
        return texts
    for kind, args, stated in look.targets:
        if kind in ("count_below", "count_above"):
            channel = CHANNELS.index(args[0])
            settle_level(look, texts[channel], channel, float(args[1]), int(stated), kind == "count_below")
    return texts
