"""How often each input order keeps its order, settled on codes.

The per-order turns (hue.py) and the red floor (red_order.py) bring each order's
share of kept colours close to the stated one, but each share is a count of
5,456 colours written to two decimals: the count must be exact, and the later
passes leave a few colours off. Those are settled where two output channels of
a colour lie a few codes apart: the least move of one free value that ties them
(the order is lost) or swaps them into the input's order (it is kept), nearest
first, one move per colour. Each move passes the move guard, except that it
may cross the other channels of its own colour, which is its purpose; the
colour's chroma and chroma ratio still stay on their side of every stated line.
Switched on by `model settle_order_shares 1`.
"""

from codes import code_of, code_text
from counts import LONGEST_MOVE, inside_bounds
from hue import NODES, ORDERS, order_of, stated_shares
from lookfile import index_node
from move_guard import MoveGuard, chroma_ratio, same_side
from order_settle import keeping_moves, kept_range, losing_moves


class OrderMoveGuard(MoveGuard):
    """The move guard, letting a value cross the other channels of its own colour."""

    def _keeps_triple(self, i, c, old, new):
        triple = self.triple(i)
        moved = triple[:c] + (new,) + triple[c + 1:]
        if self.black in (triple, moved):
            return False
        node = index_node(i)
        before, after = chroma_ratio(triple, node), chroma_ratio(moved, node)
        return all(same_side(before, after, line) for line in self.ratio_lines) and \
            same_side(max(triple) - min(triple), max(moved) - min(moved), self.largest_chroma)


def stated_counts(look):
    """{order: (fewest, most) kept colours of that input order at the stated share's precision}."""
    totals = {order: sum(order_of(node) == order for node in NODES) for order in ORDERS}
    return {order: kept_range(share, look.precisions[("order_kept_in", (order,))], totals[order])
            for order, share in stated_shares(look).items()}


def candidate_moves(codes, wanted, kept_now, count, bounds, movable):
    """(codes moved, channel, new code, node) of each move that brings the order's count towards its bounds."""
    low, high = bounds
    nodes = [i for i, node in enumerate(NODES) if order_of(node) == wanted]
    if count > high:
        return [(cost, c, code, i) for i in nodes if i in kept_now
                for cost, c, code in losing_moves(codes, i, movable(i))]
    if count < low:
        return [(cost, c, code, i) for i in nodes if i not in kept_now
                for cost, c, code in keeping_moves(codes, i, movable(i), wanted)]
    return []


def settle_order_shares(look, texts):
    texts = [list(column) for column in texts]
    if not look.knob("settle_order_shares", 0):
        return texts
    guard = OrderMoveGuard(look, texts)
    codes = [[code_of(t, look.levels) for t in column] for column in texts]

    def movable(i):
        return [c for c in range(3) if (i, c) not in guard.held]

    for order, bounds in stated_counts(look).items():
        kept_now = {i for i, node in enumerate(NODES)
                    if order_of(node) == order and order_of([column[i] for column in codes]) == order}
        count = len(kept_now)
        missing = max(count - bounds[1], bounds[0] - count, 0)
        moved = set()
        for cost, channel, code, i in sorted(candidate_moves(codes, order, kept_now, count, bounds, movable)):
            if len(moved) == missing:
                break
            if i in moved:
                continue
            value = float(code_text(code, look.levels))
            if cost > LONGEST_MOVE or not inside_bounds(look, channel, code) or \
                    not guard.allows(i, channel, value):
                continue
            trial = [column[i] for column in codes]
            trial[channel] = code
            if (order_of(trial) == order) == (i in kept_now):
                continue
            guard.moved(i, channel, value)
            codes[channel][i] = code
            texts[channel][i] = code_text(code, look.levels)
            moved.add(i)
    return texts
