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

from lookfile import SIZE, index_node
from remap import restore, smoothstep

RATIO_START = 0.98
RATIO_FULL = 1.05


def _weight(ratio):
    return smoothstep((ratio - RATIO_START) / (RATIO_FULL - RATIO_START))


def _input_chroma(node):
    return (max(node) - min(node)) / (SIZE - 1)


def pull_chroma(field, anchors, strength):
    """field with its barely gaining colours eased by strength towards their mean."""
    if not strength:
        return field
    pulled = [list(column) for column in field]
    for i, colour in enumerate(zip(*field)):
        node = index_node(i)
        if max(node) == min(node):
            continue
        scale = 1 - strength * _weight((max(colour) - min(colour)) / _input_chroma(node))
        centre = sum(colour) / 3
        for channel, value in enumerate(colour):
            pulled[channel][i] = centre + (value - centre) * scale
    return [restore(column, {node: value for (node, c), value in anchors.items() if c == channel})
            for channel, column in enumerate(pulled)]
