"""A limit on the steps between neighbours inside the cube, away from its zeros.

A look whose steepest steps stand on its outer faces or at the edge of its zero
region may say how far any other step goes (`model inner_step_cap V`: no step
between two nodes off the outer faces, neither holding a listed zero, is larger
than V). A shoulder built onto a face (edge_steps.py) reaches a node or two into
the cube, where its steep side would pass that limit: there the high side of the
step comes down, so the shoulder slopes off towards the inside of the cube.
Raising the low side instead would lift a lone node out of a toe that stays at
zero all round it. The three axes share the nodes, so the pass is repeated a few
times.
"""

import weakref

from lookfile import SIZE, STRIDES, index_node

ROUNDS = 4
# Codes inside the cap, so that rounding to codes leaves no step past it.
MARGIN_CODES = 3


def calm_nodes(look):
    """Whether each node lies off the outer faces and holds no listed zero."""
    zeros = set().union(*look.zero_cells.values())
    return [i not in zeros and all(0 < x < SIZE - 1 for x in index_node(i)) for i in range(SIZE ** 3)]


def calm_steps(calm):
    return [(i, i + stride) for stride in STRIDES for i in range(SIZE ** 3 - stride)
            if (i // stride) % SIZE < SIZE - 1 and calm[i] and calm[i + stride]]


def look_calm_steps(look):
    """The look's calm steps: every finishing of every model run caps the same ones."""
    if look not in CALM_STEPS:
        CALM_STEPS[look] = calm_steps(calm_nodes(look))
    return CALM_STEPS[look]


CALM_STEPS = weakref.WeakKeyDictionary()


def capped_step(values, low, high, cap, free):
    """Brings the high end of a step down to within cap of the low end, or the low end up."""
    if high in free:
        values[high] = values[low] + cap
    elif low in free:
        values[low] = values[high] - cap


def with_inner_step_cap(look, values, channel):
    """values with no step between calm nodes larger than the look's inner cap."""
    cap = look.knob("inner_step_cap", 0)
    if not cap:
        return values
    cap -= MARGIN_CODES / look.levels
    values = list(values)
    free = set(look.free_nodes(channel))
    steps = look_calm_steps(look)
    for _ in range(ROUNDS):
        for a, b in steps:
            if abs(values[b] - values[a]) > cap:
                low, high = (a, b) if values[a] < values[b] else (b, a)
                capped_step(values, low, high, cap, free)
    return values
