"""Stated ranges of a channel across the slices of its own input coordinate.

Where a look states a channel's smallest and largest value (or their spread) over
the nodes whose own coordinate is one level, that slice is stretched about its
grey node to the stated range. Between stated levels the stretch is interpolated
and beyond the outermost ones it fades out, so neighbouring slices follow along
smoothly instead of leaving a step. Every slice keeps its stretch centred on its
own grey node: a stretch carried over from another level's grey would move the
grey axis, and the bound grey nodes pulled back afterwards would leave it a saw.
"""

from lookfile import CHANNELS, SIZE, index_node, node_index
from remap import restore, smoothstep

# Levels over which a stretch fades out beyond the outermost stated level.
FADE = 8


def stated_ranges(look, channel):
    """{level: {'min'|'max'|'spread': value}} for the channel's own slices."""
    ranges = {}
    name = CHANNELS[channel]
    for kind, args, value in look.targets:
        if kind in ("slice_min", "slice_max") and args[0] == name and args[1] == "rgb"[channel]:
            ranges.setdefault(int(args[2]), {})[kind[6:]] = value
        elif kind == "cross_spread" and args[0] == name:
            ranges.setdefault(int(args[1]), {})["spread"] = value
    return ranges


def stretch(stated, values, grey):
    """(shift of the grey node, scale about it) taking a slice's values to the stated range."""
    low, high = min(values), max(values)
    if "min" in stated and "max" in stated:
        scale = (stated["max"] - stated["min"]) / (high - low)
        return stated["min"] + scale * (grey - low) - grey, scale
    return 0.0, stated.get("spread", high - low) / (high - low)


def level_stretch(known, level, fade=FADE):
    """The stretch at any level: interpolated between stated levels, fading to none beyond them."""
    levels = sorted(known)
    if level <= levels[0] or level >= levels[-1]:
        edge = levels[0] if level <= levels[0] else levels[-1]
        keep = 1 - smoothstep(abs(level - edge) / fade)
        shift, scale = known[edge]
        return shift * keep, 1 + (scale - 1) * keep
    upper = next(l for l in levels if l >= level)
    lower = max(l for l in levels if l <= level)
    t = 0.0 if upper == lower else (level - lower) / (upper - lower)
    return tuple((1 - t) * a + t * b for a, b in zip(known[lower], known[upper]))


def stretched(shift_scale, grey, value):
    shift, scale = shift_scale
    return grey + shift + scale * (value - grey)


LEVELS = [index_node(i) for i in range(SIZE ** 3)]


def fit_channel_slices(look, channel, column, anchors, rounds=3):
    """One channel's values with its stated slice ranges stretched in."""
    ranges = stated_ranges(look, channel)
    # A longer fade (`model slice_fade_C LEVELS`) changes the stretch more slowly along
    # the own axis: a stretch that changes fast turns the own-axis rises of values far
    # from grey into falls.
    fade = look.knob("slice_fade_" + CHANNELS[channel], FADE)
    own = {node: value for (node, c), value in anchors.items() if c == channel}
    for _ in range(rounds if ranges else 0):
        greys = [column[node_index(level, level, level)] for level in range(SIZE)]
        known = {}
        for level, stated in ranges.items():
            values = [v for v, node in zip(column, LEVELS) if node[channel] == level]
            known[level] = stretch(stated, values, greys[level])
        per_level = [level_stretch(known, level, fade) for level in range(SIZE)]
        moved = [stretched(per_level[node[channel]], greys[node[channel]], v) for v, node in zip(column, LEVELS)]
        column = restore(moved, own)
    return column
