"""A soft ceiling on output chroma (largest minus smallest channel).

A look that states its largest chroma keeps every colour below it: chroma past a
knee is eased towards the ceiling, each channel moving towards the colour's mean,
so hue and lightness stay and only the most saturated colours flatten out, the
way a print's dyes run out. The bound nodes are pulled back afterwards.
"""

import math

from remap import restore

KNEE = 0.75


def eased(chroma, ceiling, knee_share=KNEE):
    """chroma unchanged up to the knee, smoothly saturating onto ceiling above it."""
    knee = knee_share * ceiling
    if chroma <= knee:
        return chroma
    room = ceiling - knee
    return knee + room * (1 - math.exp(-(chroma - knee) / room))


def cap_chroma(look, field, anchors):
    """field with its chroma held under the look's stated largest chroma, if it states one."""
    ceilings = [value for kind, _, value in look.targets if kind == "max_chroma"]
    if not ceilings:
        return field
    capped = [list(column) for column in field]
    for i, colour in enumerate(zip(*field)):
        chroma = max(colour) - min(colour)
        if chroma > KNEE * ceilings[0]:
            centre = sum(colour) / 3
            scale = eased(chroma, ceilings[0]) / chroma
            for channel, value in enumerate(colour):
                capped[channel][i] = centre + (value - centre) * scale
    return [restore(column, {node: value for (node, c), value in anchors.items() if c == channel})
            for channel, column in enumerate(capped)]
