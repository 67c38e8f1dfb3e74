"""Monotone remaps that move a channel's values towards its stated distribution.

A stated quantile, count above or below a level, or count of zeros names the
value at one rank of the channel's sorted values. A monotone cubic through those
(current, wanted) pairs moves every value by its rank alone, so colours keep their
order within the channel while the distribution takes the stated shape. The
remap is applied inside the tone curve (see Composed), so the bound nodes are
re-fitted through it and stay exact.
"""

import math

from lookfile import CHANNELS
from tone import ToneCurve


class Composed:
    """outer(inner(x)), with the inverse the look model needs for its anchors."""

    def __init__(self, outer, inner):
        self.outer = outer
        self.inner = inner

    def __call__(self, x):
        return self.outer(self.inner(x))

    def inverse(self, y, hint):
        return self.inner.inverse(self.outer.inverse(y, self.inner(hint)), hint)


def split_value(ordered, below):
    """A value with `below` of the ordered values under it and the rest above."""
    if below <= 0:
        return ordered[0]
    if below >= len(ordered):
        return ordered[-1]
    return (ordered[below - 1] + ordered[below]) / 2


def free_zeros(look, channel):
    """How many zeros of a channel the look states beyond the ones it lists."""
    stated = [value for kind, args, value in look.targets if kind == "zeros" and args[0] == CHANNELS[channel]]
    return int(stated[0]) - len(look.zero_cells[channel]) if stated else 0


def rank_pairs(look, channel, ordered, white):
    """(value at a rank now, value stated for that rank) for each stated rank of the channel."""
    count = len(ordered)
    pairs = []
    for kind, args, stated in look.targets:
        if not args or args[0] != CHANNELS[channel]:
            continue
        if kind == "quantile":
            pairs.append((ordered[max(math.ceil(float(args[1]) * count), 1) - 1], stated))
        elif kind == "count_below" and stated > 0:
            pairs.append((split_value(ordered, int(stated)), float(args[1])))
        elif kind == "count_above":
            pairs.append((split_value(ordered, count - int(stated)), float(args[1])))
        elif kind == "above_white":
            pairs.append((split_value(ordered, count - int(stated)), white))
        elif kind == "zeros" and free_zeros(look, channel) > 0:
            pairs.append((split_value(ordered, int(stated)), 0.0))
    return pairs


def monotone_pairs(pairs):
    """The pairs in order, dropping any that would make the remap fall or jump."""
    kept = []
    for x, y in sorted(pairs):
        if not kept or (x > kept[-1][0] + 1e-9 and y > kept[-1][1]):
            kept.append((x, y))
    return kept


def with_ends(kept, low, high):
    """The ends stay where they are unless a stated rank already lies beyond them."""
    if low < kept[0][0] and low < kept[0][1]:
        kept = [(low, low)] + kept
    if high > kept[-1][0] and high > kept[-1][1]:
        kept = kept + [(high, high)]
    return kept


def channel_remap(look, channel, raw, white):
    """The monotone remap of one channel's raw values, or None when nothing is stated."""
    ordered = sorted(raw)
    pairs = rank_pairs(look, channel, ordered, white)
    if not pairs:
        return None
    kept = with_ends(monotone_pairs(pairs), ordered[0], ordered[-1])
    if len(kept) < 2:
        return None
    xs, ys = [x for x, _ in kept], [y for _, y in kept]
    return ToneCurve(xs, ys, (ys[1] - ys[0]) / (xs[1] - xs[0]), 1.0)
