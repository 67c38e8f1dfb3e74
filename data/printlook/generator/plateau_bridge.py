"""Plateau levels bridged along green where the thresholds climb, and the lines' catch-up past them.

Every channel of the field dips along b before it rises, so where the threshold
climbs with green the level read at the threshold walks down into that dip and
back out: on the plane of least blue it shows as a dark crease along the edge
of the plateaus that the print's answer to green does not have. A look may
instead bridge how far those lines' levels depart from that plane with one
smooth cubic along g, from the last line without a plateau (no departure) to
the line of the longest plateau (its departure, and its slope on the side
where the thresholds fall, which the dip does not bend). A line whose level was
so moved no longer meets the field at its threshold: the difference fades out
over the next few nodes along b, so the line catches up with the field without
a step. Around a bound node on that plane the departure fades out, so the
bound node keeps its place among its neighbours.
"""

import math

from lookfile import SIZE, TOP, node_index
from tone import hermite

# How far, in nodes across the plane of least blue, a bound node there quiets the plateaus.
PIN_RADIUS = 3.0


def catch_up_width(look):
    return look.knob("plateau_catch_up", 0)


def bridged_levels(look, values, field, levels, free_node):
    """levels bridged along g on the climbing side of each red plane's plateaus, pinned at bound nodes."""
    if not catch_up_width(look):
        return levels
    peak = int(look.knob("plateau_green", TOP))
    bridged = dict(levels)
    for r in sorted({r for r, _ in field}):
        climbing = [g for g in range(peak) if (r, g) in field]
        edge = min(climbing, default=0) - 1
        if edge < 1 or peak >= TOP:
            continue

        def face(g):
            return values[node_index(r, g, 0)]

        def offset(g):
            return levels.get((r, g), face(g)) - face(g)

        span = peak - edge
        start_slope, end_slope = (offset(edge) - offset(edge - 1)) * span, (offset(peak + 1) - offset(peak)) * span
        for g in climbing:
            bridged[(r, g)] = face(g) + hermite(offset(edge), start_slope, offset(peak), end_slope,
                                                (g - edge) / span)
    return pinned(look, values, field, bridged, free_node)


def pinned(look, values, field, levels, free_node):
    """levels whose departure from the plane of least blue fades out around its bound nodes on the climbing side.

    A bound node there holds the print's own answer; were its neighbours' plateaus to
    lift or lower them past it, it would stand out as a dent or a bump."""
    peak = int(look.knob("plateau_green", TOP))
    pins = [(r, g) for r, g in field if g < peak and not free_node(look, node_index(r, g, 0))]
    held = dict(levels)
    for (r, g), level in levels.items():
        if (r, g) in pins:
            # The bound line's own plateau keeps its level: holding the bound triple would repeat it.
            continue
        share = 1.0
        for pr, pg in pins:
            distance = math.hypot(r - pr, g - pg) / PIN_RADIUS
            share *= 1 - math.cos(math.pi / 2 * distance) ** 2 if distance < 1 else 1.0
        face = values[node_index(r, g, 0)]
        held[(r, g)] = face + (level - face) * share
    return held


def caught_up(look, values, field, levels, bridged, free_node):
    """values with each bridged line easing from its new level back to the field past its threshold."""
    width = catch_up_width(look)
    if not width:
        return list(values)
    held = list(values)
    for (r, g), tau in field.items():
        shift = bridged[(r, g)] - levels[(r, g)]
        for b in range(int(tau) + 1, min(int(tau + width) + 1, SIZE)):
            i = node_index(r, g, b)
            if free_node(look, i):
                held[i] += shift * math.cos(math.pi / 2 * (b - tau) / width) ** 2
    return held
