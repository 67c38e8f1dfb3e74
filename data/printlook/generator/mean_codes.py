"""A channel's stated mean settled on codes, after the passes that move single values.

The mean is reached on the model's values (rank_means.py), but the passes that
settle counts, orders and distinct values afterwards each move a few values by
a few codes, and a mean stated to six decimals has room for only a few hundred
codes in all. What they leave over is taken up by moves of one code each, spread
over the cube, each passing the move guard: no other measured property changes.
Switched on by `model settle_mean_codes 1`.
"""

from codes import code_of, code_text
from counts import inside_bounds
from lookfile import CHANNELS, SCATTER, SIZE
from move_guard import MoveGuard



def codes_to_stated(look, column, stated):
    """The signed count of one-code moves that brings the column's mean to the stated one."""
    return round((stated - sum(column) / len(column)) * len(column) * look.levels)


def is_mean_row(row):
    return row.weight(0, row.channel) == 1.0 / SIZE ** 3


def settled_mean(look, texts, channel, stated):
    guard = MoveGuard(look, texts)
    # The moves are meant to change this channel's mean, so its own row is not held.
    guard.release_rows(lambda row: row.channel == channel and row.stated == stated and is_mean_row(row))
    needed = codes_to_stated(look, guard.values[channel], stated)
    direction = 1 if needed > 0 else -1
    free = set(look.free_nodes(channel))
    count = SIZE ** 3
    for i in ((k * SCATTER) % count for k in range(count)):
        if needed == 0:
            break
        code = code_of(texts[channel][i], look.levels) + direction
        text = code_text(code, look.levels)
        if i in free and inside_bounds(look, channel, code) and guard.allows(i, channel, float(text)):
            guard.moved(i, channel, float(text))
            texts[channel][i] = text
            needed -= direction
    return texts


def settled_targets(look, texts, switch, target_kind, settled_one):
    """texts with settled_one(look, texts, args, stated) run for each stated target of the
    kind, where the look switches the pass on (`model <switch> 1`)."""
    texts = [list(column) for column in texts]
    if not look.knob(switch, 0):
        return texts
    for kind, args, stated in look.targets:
        if kind == target_kind:
            texts = settled_one(look, texts, args, stated)
    return texts


def settle_mean_codes(look, texts):
    return settled_targets(look, texts, "settle_mean_codes", "mean",
                           lambda look, texts, args, stated: settled_mean(look, texts, CHANNELS.index(args[0]), stated))
