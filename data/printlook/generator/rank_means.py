"""A channel's stated mean reached without moving its stated ranks.

Once a channel's quantiles and counts are placed, its mean is still free: it
is how the values spread between those ranks. A smooth monotone map of values
that fixes every stated rank value (and the channel's ends) and bows the values
between two neighbouring ones up or down moves the mean alone. Away from the
bound nodes it keeps each value's rank, so no value crosses a stated level and
no step along any line changes sign: falls and quantiles stay. The bow is eased
out towards the bound nodes, which keep their values. Rounding to codes still
shuffles which neighbours share a code, so level steps need settling after it.
Switched on by `model mean_by_rank 1`, or for one channel by `model mean_by_rank_C 1`,
which also takes the channel out of the lift fit (it keeps the lift `model lift_C`).
"""

from lookfile import CHANNELS
from remap import restore

# Rounds of refining the bow against the finished values (rounding to codes).
ROUNDS = 3
SLICE_EXTREMES = ("slice_min", "slice_max")


def stated_levels(look, channel):
    """The channel's stated quantile values and counted levels."""
    name = CHANNELS[channel]
    levels = set()
    for kind, args, stated in look.targets:
        if args and args[0] == name:
            if kind == "quantile":
                levels.add(stated)
            elif kind in ("count_below", "count_above"):
                levels.add(float(args[1]))
    return levels


def fixed_values(look, channel, values):
    """The values the map must not move: the stated ranks' values and levels, and the ends.

    A look may keep the stated extremes of a channel's slices too (`model
    bow_keeps_slices_C 1`): a monotone map that fixes them keeps them extremes."""
    name = CHANNELS[channel]
    fixed = {min(values), max(values)} | stated_levels(look, channel)
    if look.knob("bow_keeps_slices_" + name, 0):
        fixed |= {stated for kind, args, stated in look.targets if kind in SLICE_EXTREMES and args[0] == name}
    return sorted(v for v in fixed if min(values) <= v <= max(values))


def bow(value, knots):
    """Zero with zero slope at every knot, a smooth hump between two neighbouring ones,
    scaled to the gap so that a bow of strength under 5 keeps the map rising."""
    for low, high in zip(knots, knots[1:]):
        if low <= value <= high and high > low:
            t = (value - low) / (high - low)
            return (high - low) * t * t * (1 - t) * (1 - t)
    return 0.0


def stated_mean(look, channel):
    found = [value for kind, args, value in look.targets if kind == "mean" and args == [CHANNELS[channel]]]
    return found[0] if found else None


def mean(values):
    return sum(values) / len(values)


def settles_mean_by_rank(look, channel):
    """Whether the look bows the channel onto its mean (`model mean_by_rank 1`, or per
    channel `model mean_by_rank_C 1`)."""
    return bool(look.knob("mean_by_rank", 0) or look.knob("mean_by_rank_" + CHANNELS[channel], 0))


def with_mean_by_rank(look, values, channel, anchors, finish):
    """values bowed between their stated ranks until finish(values) has the stated mean."""
    wanted = stated_mean(look, channel)
    if wanted is None or not settles_mean_by_rank(look, channel):
        return values
    knots = fixed_values(look, channel, values)
    own = {node: 0.0 for (node, c) in anchors if c == channel}
    unit = restore([bow(v, knots) for v in values], own)
    gain = mean(unit)
    if gain == 0:
        return values
    strength = 0.0
    bowed = values
    for _ in range(ROUNDS):
        strength += (wanted - mean(finish(bowed))) / gain
        bowed = [v + strength * u for v, u in zip(values, unit)]
    return bowed
