"""A gentle pull of colours that barely gain chroma back towards their own grey.

Colours whose output chroma is just above their input chroma sit on the edge of
the look's gain count; easing only those towards their mean (hue and lightness
stay) moves the count without touching strongly or weakly saturated colours.
The weight of a colour rises smoothly from nothing at a ratio just under one to
full a little above it, so no crease forms where the pull starts. Its strength
is found by bisection against the stated count on the finished table.
"""

from lookfile import SIZE, index_node
from metrics import Measures
from remap import restore

RATIO_START = 0.98
RATIO_FULL = 1.05
LARGEST_STRENGTH = 0.05
BISECTION_STEPS = 10


def _weight(ratio):
    if ratio <= RATIO_START:
        return 0.0
    if ratio >= RATIO_FULL:
        return 1.0
    t = (ratio - RATIO_START) / (RATIO_FULL - RATIO_START)
    return t * t * (3 - 2 * t)


def _input_chroma(node):
    return (max(node) - min(node)) / (SIZE - 1)


def pull_chroma(field, anchors, strength):
    """field with its barely gaining colours eased by strength towards their mean."""
    if strength <= 0:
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


def stated_gain_count(look):
    counts = [value for kind, _, value in look.targets if kind == "chroma_gain_count"]
    return int(counts[0]) if counts else None


def with_gain_count(look, build_with):
    """The table built with the pull strength whose gain count is the stated one.

    build_with(strength) builds the finished table; more strength never gains
    chroma, so the count falls as strength rises and bisection closes on it.
    """
    stated = stated_gain_count(look)
    texts = build_with(0.0)
    if stated is None or not look.knob("pull_chroma_gain", 0):
        return texts
    low, high = 0.0, LARGEST_STRENGTH
    best = texts, abs(_gain_count(look, texts) - stated)
    for _ in range(BISECTION_STEPS):
        middle = (low + high) / 2
        candidate = build_with(middle)
        count = _gain_count(look, candidate)
        if abs(count - stated) < best[1]:
            best = candidate, abs(count - stated)
        if count == stated:
            break
        low, high = (middle, high) if count > stated else (low, middle)
    return best[0]


def _gain_count(look, texts):
    return Measures(texts, look.levels).m_chroma_gain_count()
