"""The stated depth of a channel's falls along another axis, as a limit.

A look that states how deep a channel falls across an axis at a pair of bound
nodes has no deeper fall anywhere else along that axis. Where the model's
neighbourhood of that pair falls a little deeper, a look may hold the lines up
from their start so that no free step falls by more than the stated depth; the
pair itself, both bound, keeps its fall.
"""

from falls import own_lines
from lookfile import CHANNELS


def stated_cross_depths(look, channel):
    """{axis: depth} of the channel's stated deepest falls along other axes."""
    return {args[1]: value for kind, args, value in look.targets
            if kind == "largest_fall_cross" and args[0] == CHANNELS[channel]}


def with_cross_fall_depth(look, values, channel):
    """values with no free step along an axis falling deeper than the look states for it."""
    if not look.knob("hold_cross_fall_depth", 0):
        return values
    values = list(values)
    for axis, depth in stated_cross_depths(look, channel).items():
        # Rounding onto codes may deepen a fall by a code: hold it that much above the depth.
        limit = depth - 1.0 / look.levels
        # The lines along an axis are those along the own axis of the channel it feeds.
        for line in own_lines("rgb".index(axis)):
            for before, node in zip(line, line[1:]):
                if (node, channel) not in look.fixed:
                    values[node] = max(values[node], values[before] - limit)
    return values
