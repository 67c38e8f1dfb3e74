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
from move_guard import MoveGuard, average_row, chroma_ratio, row_value, same_side
from order_settle import keeping_moves, kept_range, losing_moves


class OrderMoveGuard(MoveGuard):
    """The move guard, letting a value cross the other channels of its own colour.

    It holds the averages the table meets and its largest bend, not the averages it
    misses nor the ranked bends no look of this kind states: near a crossing almost
    every move shifts a face's mean rise or the median bend by a hair. The channel
    means are left to the one-code settle that follows (mean_codes.py)."""

    def __init__(self, look, texts):
        super().__init__(look, texts)
        rows = [average_row(look, kind, args, stated) for kind, args, stated in look.targets if kind != "mean"]
        held = [(row, row_value(row, self.values)) for row in rows if row is not None]
        held = [(row, value) for row, value in held if row_met(row, value)]
        self.rows = [row for row, _ in held]
        self.row_values = [value for _, value in held]
        self.bend_lines = self.bend_lines[-1:]

    def _keeps_triple(self, i, c, old, new):
        triple = self.triple(i)
        moved = triple[:c] + (new,) + triple[c + 1:]
        if self.black in (triple, moved):
            return False
        node = index_node(i)
        before, after = chroma_ratio(triple, node), chroma_ratio(moved, node)
        return all(same_side(before, after, line) for line in self.ratio_lines) and \
            same_side(max(triple) - min(triple), max(moved) - min(moved), self.largest_chroma)


def row_met(row, value):
    """Whether an average row is written as stated (its written difference is zero)."""
    return float(row.written(value).split()[1]) == 0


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
