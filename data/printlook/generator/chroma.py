"""A soft ceiling on output chroma (largest minus smallest channel).

A look that states its largest chroma keeps every colour below it: chroma past a
knee is eased towards the ceiling, each channel moving towards the colour's mean,
so hue and lightness stay and only the most saturated colours flatten out, the
way a print's dyes run out. A look may hold each colour's gain of chroma (its
output over its input chroma) under a ceiling the same way. The bound nodes are
pulled back afterwards.
"""

import math

from lookfile import SIZE, index_node
from remap import restore

KNEE = 0.75
# Share of the gain ceiling up to which a colour's gain of chroma is left alone:
# well above one, so the colours that barely gain (the look's gain count) stay.
GAIN_KNEE = 0.85


def eased(chroma, ceiling, knee_share=KNEE):
    """chroma unchanged up to the knee, smoothly saturating onto ceiling above it."""
    knee = knee_share * ceiling
    if chroma <= knee:
        return chroma
    room = ceiling - knee
    return knee + room * (1 - math.exp(-(chroma - knee) / room))


def chroma_gain(colour, node):
    """Output chroma over input chroma of an off-axis node."""
    return (max(colour) - min(colour)) / ((max(node) - min(node)) / (SIZE - 1))


def off_axis_by_gain(scale_of_gain):
    """A scale_of for scaled_colours from a colour's gain of chroma, leaving the grey axis."""

    def scale_of(i, colour):
        node = index_node(i)
        return None if max(node) == min(node) else scale_of_gain(chroma_gain(colour, node))

    return scale_of


def scaled_colours(field, scale_of):
    """field with each colour's offsets from its mean scaled by scale_of(node index,
    colour) (None leaves it), so hue and lightness stay."""
    scaled = [list(column) for column in field]
    for i, colour in enumerate(zip(*field)):
        scale = scale_of(i, colour)
        if scale is not None:
            centre = sum(colour) / 3
            for channel, value in enumerate(colour):
                scaled[channel][i] = centre + (value - centre) * scale
    return scaled


def scaled_about_mean(field, anchors, scale_of):
    """scaled_colours with the bound nodes pulled back."""
    return [restore(column, {node: value for (node, c), value in anchors.items() if c == channel})
            for channel, column in enumerate(scaled_colours(field, scale_of))]


def cap_chroma(look, field, anchors):
    """field with its chroma held under the look's stated largest chroma, if it states one."""
    ceilings = [value for kind, _, value in look.targets if kind == "max_chroma"]
    if not ceilings:
        return field

    def scale_of(i, colour):
        chroma = max(colour) - min(colour)
        return eased(chroma, ceilings[0]) / chroma if chroma > KNEE * ceilings[0] else None

    return scaled_about_mean(field, anchors, scale_of)


def cap_chroma_gain(look, field, anchors):
    """field with each colour's gain of chroma (output over input chroma) held
    under the look's `chroma_gain_ceiling`, if it sets one.

    Near the grey axis the input chroma is tiny and the axis's own tint alone
    would make a large gain; eased towards the colour's mean, the gain saturates
    onto the ceiling instead, hue and lightness staying."""
    ceiling = look.knob("chroma_gain_ceiling", 0.0)
    if not ceiling:
        return field

    def scale_of_gain(gain):
        return eased(gain, ceiling, GAIN_KNEE) / gain if gain > GAIN_KNEE * ceiling else None

    return scaled_about_mean(field, anchors, off_axis_by_gain(scale_of_gain))
