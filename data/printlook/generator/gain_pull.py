"""Colours that barely gain chroma eased towards their grey once the channels are shaped.

The pull of chroma_pull.py, taken after the hues have turned and the borders
between orders are floored (`model late_pull_chroma_gain`), moves the look's
count of colours gaining chroma without the remaps and turns that come after
an early pull, which move many other stated properties. A value the pull would
carry across one of its channel's stated levels (a quantile or a counted level)
keeps its place, so those counts and ranks stay; the means are bowed back by
rank afterwards (rank_means.py). Scaling about the colour's mean keeps the
order of its channels.
"""

from chroma_pull import pull_chroma
from rank_means import stated_levels


def crosses(old, new, levels):
    """Whether a move from old to new reaches or passes one of levels."""
    low, high = min(old, new), max(old, new)
    return any(low < level <= high or low <= level < high for level in levels)


def with_gain_pull(look, field, anchors):
    """field with its barely gaining colours eased by the look's `late_pull_chroma_gain`."""
    strength = look.knob("late_pull_chroma_gain", 0.0)
    if not strength:
        return field
    pulled = pull_chroma(field, anchors, strength)
    kept = []
    for channel, (old_column, new_column) in enumerate(zip(field, pulled)):
        levels = stated_levels(look, channel)
        kept.append([old if crosses(old, new, levels) else new for old, new in zip(old_column, new_column)])
    return kept
