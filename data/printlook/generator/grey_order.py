"""Where a step off the grey axis lowers a channel: `target grey_step_not_lower C a 0`.

A look may say that raising input a by one step from any grey node (i, i, i) lowers
channel C (a reversal print's blue sinks as soon as red leads, even in the shadows,
where the grey curve climbs fastest). The measure counts the grey nodes where it
does not. A look that shapes it (`model grey_step_lowers_C_a DEPTH`) dents C smoothly
about each such neighbour until it lies DEPTH below its grey node: the dent fades
over a couple of nodes, so no single entry stands out and the bends stay gentle.
"""

from lookfile import CHANNELS, SIZE, index_node, node_index

AXES = "rgb"
# Reach of the dent about the neighbour it lowers, in grid steps.
DENT_RADIUS = 2.0


def grey_neighbour(i, axis):
    node = [i, i, i]
    node[axis] += 1
    return node_index(*node)


class GreyOrderMeasures:
    """Mixed into metrics.Measures: self.values are the channels' floats."""

    def m_grey_step_not_lower(self, name, axis):
        v = self.values[CHANNELS.index(name)]
        a = AXES.index(axis)
        return sum(v[grey_neighbour(i, a)] >= v[node_index(i, i, i)] for i in range(SIZE - 1))


def dent_share(node, centre):
    t = sum((x - c) ** 2 for x, c in zip(node, centre)) / (DENT_RADIUS * DENT_RADIUS)
    return (1 - t) ** 3 if t < 1 else 0.0


def dented(look, values, channel, centre_index, extra):
    centre = index_node(centre_index)
    reach = int(DENT_RADIUS)
    for r in range(max(centre[0] - reach, 0), min(centre[0] + reach, SIZE - 1) + 1):
        for g in range(max(centre[1] - reach, 0), min(centre[1] + reach, SIZE - 1) + 1):
            for b in range(max(centre[2] - reach, 0), min(centre[2] + reach, SIZE - 1) + 1):
                i = node_index(r, g, b)
                if (i, channel) not in look.fixed:
                    values[i] -= extra * dent_share((r, g, b), centre)


def grey_share(look, channel, grey, neighbour):
    """How much of the dent the grey node takes itself: none where the look binds it."""
    return 0.0 if (grey, channel) in look.fixed else dent_share(index_node(grey), index_node(neighbour))


def with_grey_step_order(look, values, channel):
    """values dented where a step off the grey axis along a shaped axis does not lower the channel."""
    for a, axis in enumerate(AXES):
        depth = look.knob("grey_step_lowers_%s_%s" % (CHANNELS[channel], axis), 0)
        if not depth:
            continue
        values = list(values)
        for i in range(SIZE - 1):
            grey, neighbour = node_index(i, i, i), grey_neighbour(i, a)
            gap = values[neighbour] - values[grey] + depth
            if gap > 0:
                dented(look, values, channel, neighbour, gap / (1 - grey_share(look, channel, grey, neighbour)))
    return values
