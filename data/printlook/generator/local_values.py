"""Values a look chooses for single nodes, reached by a local change.

A stated extreme whose place is not stated is put where the model already
comes close, and the neighbours follow it in a smooth bowl (or mound) a few
nodes wide. Anchoring it in the model instead would bend the whole field to
reach, say, a value under a raised floor, where the tone curve is flat.
"""

from lookfile import SIZE, index_node, node_index

# Reach of the change around a node, in grid steps.
RADIUS = 3


def bowl(distance2):
    """Share of the change at a squared grid distance from its node."""
    t = distance2 / (RADIUS * RADIUS)
    return (1 - t) ** 3 if t < 1 else 0.0


def with_local_values(look, values, channel):
    """values with the channel's local values carved in; listed nodes keep theirs.

    No neighbour passes the local value, so it stays the extreme it states."""
    values = list(values)
    for (index, c), text in sorted(look.local_values.items()):
        if c != channel:
            continue
        wanted = float(text)
        depth = values[index] - wanted
        centre = index_node(index)
        ranges = [range(max(x - RADIUS, 0), min(x + RADIUS, SIZE - 1) + 1) for x in centre]
        for r in ranges[0]:
            for g in ranges[1]:
                for b in ranges[2]:
                    distance2 = sum((p - q) ** 2 for p, q in zip((r, g, b), centre))
                    i = node_index(r, g, b)
                    if (i, channel) not in look.fixed:
                        moved = values[i] - bowl(distance2) * depth
                        values[i] = max(moved, wanted) if depth > 0 else min(moved, wanted)
    return values
