"""The field falls steadily into a channel's zeros: no value beside a zero stands high.

A look may say how high a value next to one of a channel's zeros may be
(`zero_top C v`, zero_places.py): towards its zeros the dye thins out and ends
at 0, with no step down onto them. The zero funnel (zero_funnel.py) brings the
raw field down to the blocks, but the remaps and tilts after it lift some
nodes beside them again, and the blocks take their final places only when the
table is settled. So, once they have, each free node beside a zero is brought
under the top, pressed together with the others above a knee so that they keep
their order, and the node behind it along the same line gives up part of that
drop, so that the line bends into the zeros rather than folding beside them.
"""

from codes import code_text, smallest_free_code
from lookfile import index_node, node_index
from zero_places import neighbours, stepped

# Codes under the stated top that the highest value beside a zero is brought to, so that
# rounding and the settling passes after it leave every such value at most the top.
MARGIN_CODES = 2
# Share of the top under which values beside a zero stay; above it they are pressed
# together towards the top, in order, so that no run of them levels out at the top.
KNEE_SHARE = 0.6
# Share of a node's drop that the node behind it, away from the zero, gives up too.
BEHIND_SHARE = 0.5


def beside_zero(values, i):
    return any(values[node_index(*n)] <= 0 for n in neighbours(index_node(i)))


def rim_drops(values, top, free):
    """{node index: how far it comes down} for every free node beside a zero above the knee, the
    highest brought to the top and the others between in proportion."""
    knee = KNEE_SHARE * top
    rim = {i: value for i, value in enumerate(values)
           if value > knee and i in free and beside_zero(values, i)}
    highest = max(rim.values(), default=top)
    if highest <= top:
        return {}
    scale = (top - knee) / (highest - knee)
    return {i: (value - knee) * (1 - scale) for i, value in rim.items()}


def behind_drops(values, drops, free):
    """{node index: drop} for the nodes one step further from a zero along the line through a
    dropped node: each takes a share of the largest drop in front of it."""
    behind = {}
    for i in drops:
        node = index_node(i)
        for axis in range(3):
            for step in (-1, 1):
                ahead, across = stepped(node, axis, -step), stepped(node, axis, step)
                if ahead is None or across is None:
                    continue
                j = node_index(*across)
                if values[node_index(*ahead)] <= 0 < values[j] and j not in drops and j in free:
                    behind[j] = max(behind.get(j, 0.0), BEHIND_SHARE * drops[i])
    return behind


def with_zero_top(look, values, channel):
    """values with no free value beside a zero of the channel above the look's top for it."""
    top = look.zero_tops.get(channel)
    if top is None:
        return values
    free = set(look.free_nodes(channel))
    drops = rim_drops(values, top - MARGIN_CODES / look.levels, free)
    lowered = list(values)
    for i, drop in {**behind_drops(values, drops, free), **drops}.items():
        lowered[i] -= drop
    return lowered


def settle_zero_top(look, texts):
    """texts with the zero tops held, on codes: the zero blocks take their final places only when
    the table is settled, and the nodes beside them are known only then."""
    texts = [list(column) for column in texts]
    for channel in look.zero_tops:
        values = [float(t) for t in texts[channel]]
        least = smallest_free_code(look, channel)
        for i, (before, after) in enumerate(zip(values, with_zero_top(look, values, channel))):
            if after != before:
                texts[channel][i] = code_text(max(round(after * look.levels), least), look.levels)
    return texts
