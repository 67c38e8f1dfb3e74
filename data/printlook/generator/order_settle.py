"""How often colours keep their channel order, settled on codes.

The common turn (overall_order.py) brings the share of inputs whose output
keeps the order of their channels close to the stated one, but the later passes
and the rounding move it by a few dozen colours. Those are settled where two
output channels lie a few codes apart: the least move of one free value that
ties them (the order is lost) or swaps them into the input's order (it is kept),
nearest first. A look may settle the share once more after the passes that
shape counts, steps and distinct values, with moves that keep each value on its
side of its neighbours along every axis so that no fall or equal step appears.
"""

import math

from codes import code_of, code_text
from counts import LONGEST_MOVE, inside_bounds
from hue import NODES, order_of
from move_guard import keeps_step_kinds


def kept_range(stated, precision, total):
    """The counts of kept orders whose share is the stated one at its precision."""
    return math.ceil((stated - precision) * total / 100), math.floor((stated + precision) * total / 100)


def losing_moves(codes, node_index, movable):
    """(codes moved, channel, new code) of each move that ties two neighbouring output channels."""
    triple = [column[node_index] for column in codes]
    ranked = sorted(range(3), key=lambda c: -triple[c])
    for upper, lower in zip(ranked, ranked[1:]):
        gap = triple[upper] - triple[lower]
        if lower in movable:
            yield gap, lower, triple[upper]
        if upper in movable:
            yield gap, upper, triple[lower]


def keeping_moves(codes, node_index, movable, wanted):
    """(codes moved, channel, new code) of each single move that puts the output in the input's order."""
    triple = [column[node_index] for column in codes]
    for channel in movable:
        for code in range(triple[channel] - LONGEST_MOVE, triple[channel] + LONGEST_MOVE + 1):
            trial = list(triple)
            trial[channel] = code
            if order_of(trial) == wanted:
                yield abs(code - triple[channel]), channel, code


def settle_order_kept(look, texts):
    if not look.knob("settle_order_kept", 0):
        return [list(column) for column in texts]
    return settled_order_kept(look, texts, lambda codes, channel, i, code: True)


def settle_order_kept_late(look, texts):
    if not look.knob("settle_order_kept_late", 0):
        return [list(column) for column in texts]
    return settled_order_kept(look, texts, lambda codes, channel, i, code:
                              keeps_step_kinds(codes[channel], i, code))


def settled_order_kept(look, texts, allowed):
    texts = [list(column) for column in texts]
    stated = [(args, value) for kind, args, value in look.targets if kind == "order_kept"]
    if not stated:
        return texts
    codes = [[code_of(t, look.levels) for t in column] for column in texts]
    free = [set(look.free_nodes(c)) for c in range(3)]
    inputs = [(i, order_of(node)) for i, node in enumerate(NODES) if order_of(node) is not None]
    kept = {i for i, wanted in inputs if order_of([column[i] for column in codes]) == wanted}
    args, value = stated[0]
    low, high = kept_range(value, look.precisions[("order_kept", tuple(args))], len(inputs))

    def movable(i):
        return [c for c in range(3) if i in free[c]]

    if len(kept) > high:
        candidates = [(cost, c, code, i) for i in kept for cost, c, code in losing_moves(codes, i, movable(i))]
        missing = len(kept) - high
    else:
        candidates = [(cost, c, code, i) for i, wanted in inputs if i not in kept
                      for cost, c, code in keeping_moves(codes, i, movable(i), wanted)]
        missing = max(low - len(kept), 0)
    moved = set()
    for cost, channel, code, i in sorted(candidates):
        if len(moved) == missing:
            break
        if cost <= LONGEST_MOVE and i not in moved and inside_bounds(look, channel, code) and \
                allowed(codes, channel, i, code):
            texts[channel][i] = code_text(code, look.levels)
            codes[channel][i] = code
            moved.add(i)
    return texts
