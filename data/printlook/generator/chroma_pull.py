"""A gentle pull of colours that barely gain chroma back towards their own grey.

Colours whose output chroma is just above their input chroma sit on the edge of
the look's gain count; easing only those towards their mean (hue and lightness
stay) moves the count without touching strongly or weakly saturated colours.
The weight of a colour rises smoothly from nothing at a ratio just under one to
full a little above it, so no crease forms where the pull starts. Its strength
is the look's `pull_chroma_gain`, chosen so that the finished table holds the
stated count (the report shows whether it does); the count falls unevenly as
the strength rises, so it is found once by bisection rather than at every build.
A negative strength eases the same colours away from their grey, for a look
whose other shaping leaves too few of them gaining.
"""

from chroma import off_axis_by_gain, scaled_about_mean
from remap import smoothstep

RATIO_START = 0.98
RATIO_FULL = 1.05


def _weight(ratio):
    return smoothstep((ratio - RATIO_START) / (RATIO_FULL - RATIO_START))


def pull_chroma(field, anchors, strength):
    """field with its barely gaining colours eased by strength towards their mean."""
    if not strength:
        return field
    return scaled_about_mean(field, anchors, off_axis_by_gain(lambda gain: 1 - strength * _weight(gain)))
