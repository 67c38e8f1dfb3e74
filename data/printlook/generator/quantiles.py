"""Stated quantiles settled on codes.

The remap places each channel's stated quantiles, but the later passes and the
rounding to codes can leave the value at a quantile's rank a code or two from
the stated one. The fewest free values between the two are moved onto the
stated value's code, so that the rank falls on it and nothing else moves.
"""

import math

from codes import code_near, code_text
from counts import MOST_MOVES, inside_bounds, moved_across, within_move
from lookfile import CHANNELS


def stated_code(look, channel, stated, precision):
    """The code whose text is the stated value, or None."""
    return code_near(stated, look.levels, 1, lambda code, value: abs(value - stated) <= precision
                     and inside_bounds(look, channel, code))


def movers_onto(look, channel, values, rank, target):
    """The free nodes that must take the target value for the rank-th smallest value to be it."""
    free = look.free_nodes(channel)
    if sorted(values)[rank - 1] > target:
        # Too few at or below the target: the smallest above it come down.
        wanted = rank - sum(v <= target for v in values)
        return sorted((i for i in free if values[i] > target), key=lambda i: values[i])[:wanted], wanted
    # Too many below the target: the largest below it go up.
    wanted = sum(v < target for v in values) - (rank - 1)
    return sorted((i for i in free if values[i] < target), key=lambda i: -values[i])[:wanted], wanted


def settle_quantile(look, column, channel, share, stated, precision):
    values = [float(t) for t in column]
    rank = max(math.ceil(share * len(values)), 1)
    code = stated_code(look, channel, stated, precision)
    if code is None or abs(sorted(values)[rank - 1] - stated) <= precision:
        return
    movers, wanted = movers_onto(look, channel, values, rank, float(code_text(code, look.levels)))
    if len(movers) != wanted or wanted > MOST_MOVES or not within_move(look, column, movers, code):
        return
    moved_across(column, movers, code, look.levels)


def settle_quantiles(look, texts):
    """texts with each stated quantile met where a few codes miss it."""
    texts = [list(column) for column in texts]
    for kind, args, stated in look.targets:
        if kind == "quantile":
            channel = CHANNELS.index(args[0])
            settle_quantile(look, texts[channel], channel, float(args[1]), stated,
                            look.precisions[(kind, tuple(args))])
    return texts
