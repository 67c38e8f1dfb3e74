"""A channel that falls at every step off the grey axis along another input.

A look may state that a channel falls at every step of an input from the grey
entries (`target falls_off_grey C AXIS 32`: blue falls as r rises from every
(i, i, i) to (i + 1, i, i)). The model does so wherever the channel's lean
along that input is steep enough, but near white the lean fades and a few of
those steps rise. There the field is dented smoothly: each node one step off
the grey axis whose step does not fall by a margin comes down by what it
lacks, and the nodes about it by a share that fades with the distance, so the
grey nodes, which the look binds, stand on a gentle ridge and no single node
drops.
"""

from lookfile import AXIS_STRIDES, CHANNELS, SIZE, index_node, node_index

# How far each such step falls at least, as a share of a code: rounding keeps it a fall.
MARGIN_CODES = 3
# Nodes over which a dent fades out about its centre.
REACH = 3.0


def stated_grey_falls(look, channel):
    """The axes along which the look states the channel falls from every grey node."""
    return [args[1] for kind, args, value in look.targets
            if kind == "falls_off_grey" and args[0] == CHANNELS[channel] and value == SIZE - 1]


def dents(values, axis, margin):
    """{node index one step off the grey axis: how far it must come down}."""
    lacking = {}
    for i in range(SIZE - 1):
        grey = node_index(i, i, i)
        step = values[grey + AXIS_STRIDES[axis]] - values[grey]
        if step > -margin:
            lacking[grey + AXIS_STRIDES[axis]] = step + margin
    return lacking


def fade(a, b):
    d2 = sum((x - y) ** 2 for x, y in zip(index_node(a), index_node(b))) / (REACH * REACH)
    return (1 - d2) ** 2 if d2 < 1 else 0.0


def lowerings(lacking):
    """{node index: how far it comes down}: the deepest of the dents that reach it, so that
    neighbouring dents overlap without adding up."""
    reach = int(REACH)
    lowered = {}
    for centre, depth in lacking.items():
        r, g, b = index_node(centre)
        for dr in range(-reach, reach + 1):
            for dg in range(-reach, reach + 1):
                for db in range(-reach, reach + 1):
                    if all(0 <= k < SIZE for k in (r + dr, g + dg, b + db)):
                        node = node_index(r + dr, g + dg, b + db)
                        lowered[node] = max(lowered.get(node, 0.0), depth * fade(node, centre))
    return lowered


def with_falls_off_grey(look, values, channel):
    """values dented smoothly where a stated fall from a grey node along another input is missing."""
    fixed = look.fixed_nodes(channel)
    dented = list(values)
    for axis in stated_grey_falls(look, channel):
        for node, depth in lowerings(dents(dented, axis, MARGIN_CODES / look.levels)).items():
            if node not in fixed:
                dented[node] -= depth
    return dented
