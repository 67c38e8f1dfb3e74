"""Each stated slice end, and each placed deepest fall, held at its stated node alone.

A look may say where a slice of a channel reaches its least or greatest value
(`target slice_min_at C axis level r g b V`, `slice_max_at` alike) and where a
channel falls deepest along its own axis (`deepest`, placed_falls.py). The
shaping reaches those values at those nodes, but caps and settling passes leave
other nodes of the slice at the same end, or other falls as deep, by a code.
Each such tie is moved inward by a code or two (the slice's other values keep
their range, a tied fall becomes shallower), where the move guard finds that
nothing else measured moves. Switched on by `model lone_extremes 1`.
"""

from collections import Counter

from codes import code_of, code_text
from counts import inside_bounds
from falls import own_lines
from lookfile import CHANNELS, SCATTER, SIZE, STRIDES, index_node, node_index
from move_guard import ROW_MARGIN, MoveGuard, same_side
from placed_falls import placed_step

BEND_KINDS = {"max_second_diff", "second_diff_median", "second_diff_p99"}
SLICE_END_KINDS = {"slice_min_at": -1, "slice_max_at": 1}
# A tie is moved off by this many codes at most; more would be a visible dent.
LONGEST_TIE_MOVE = 2
# Falls written the same as the deepest at six decimals are ties too.
HALF_CODE_TEXT = 0.5e-6


class SliceEndMeasures:
    """Mixed into metrics.Measures: a slice end counts only where the stated node holds it alone."""

    def _slice_end_at(self, name, axis, level, r, g, b, side):
        v = self.channel(name)
        position = "rgb".index(axis)
        picked = [(v[i], i) for i in range(SIZE ** 3) if index_node(i)[position] == int(level)]
        end = max(picked)[0] if side > 0 else min(picked)[0]
        holders = [i for value, i in picked if value == end]
        # A tie, or an end held elsewhere, is not the stated place: NaN meets no stated value.
        return end if holders == [node_index(int(r), int(g), int(b))] else float("nan")

    def m_slice_min_at(self, name, axis, level, r, g, b):
        """The slice's least value of the channel, if held at (r, g, b) alone."""
        return self._slice_end_at(name, axis, level, r, g, b, -1)

    def m_slice_max_at(self, name, axis, level, r, g, b):
        """The slice's greatest value of the channel, if held at (r, g, b) alone."""
        return self._slice_end_at(name, axis, level, r, g, b, 1)


def counted_levels(look):
    """Levels at which a look states a count of a channel's values."""
    return {float(args[1]) for kind, args, _ in look.targets if kind in ("count_above", "count_below")}


class TieGuard(MoveGuard):
    """The move guard, but a value at a range's end or a fall at the deepest may move inward:
    the ties are what is moved on purpose, and the end or depth stays held at its stated place."""

    def __init__(self, look, texts):
        super().__init__(look, texts)
        self.rows_at_start = list(self.row_values)
        self.tally = Counter(t for column in texts for t in column)
        self.counted_levels = counted_levels(look)
        self.released = None
        self.counts_distinct = any(kind.startswith("distinct") for kind, _, _ in look.targets)

    def allows_moving_rows(self, i, c, new):
        """allows, but the stated averages may move for now: a paired move takes them back."""
        rows, self.rows = self.rows, []
        try:
            return self.allows(i, c, new)
        finally:
            self.rows = rows

    def rows_back(self, i, c, new):
        """Whether every stated average is written as at the start once node i takes new."""
        # An average met to the last float bit has no written room either way; a pair that
        # leaves it where it was (up to the sum's rounding) keeps it met.
        def kept(row, value, start):
            after = value + row.weight(i, c) * (new - self.values[c][i])
            return abs(after - start) < ROW_MARGIN or row.written_same(start, after)
        return all(kept(*row) for row in zip(self.rows, self.row_values, self.rows_at_start))

    def _keeps_levels(self, i, c, old, new):
        # The tied end may be left (it stays held at its stated node) unless a stated count sits on it.
        return all(same_side(old, new, line) for line in self.levels[c]
                   if line != self.released or line in self.counted_levels)

    def _keeps_bends(self, i, c, old, new):
        # Where the look states no bend, a tie may be eased off the sharpest bend, never sharpen one.
        if any(kind in BEND_KINDS for kind, _, _ in self.look.targets):
            return super()._keeps_bends(i, c, old, new)
        column, sharpest = self.values[c], self.bend_lines[-1]
        column[i] = new
        try:
            return all(abs(column[centre + stride] - 2 * column[centre] + column[centre - stride]) <= sharpest
                       for stride in STRIDES for centre in (i - stride, i, i + stride)
                       if 0 < (i // stride) % SIZE + (centre - i) // stride < SIZE - 1)
        finally:
            column[i] = old

    def distinct_change(self, moves):
        """How the count of distinct written values changes if each (old, new) text move is made
        (none where the look states no distinct count)."""
        if not self.counts_distinct:
            return 0
        change = Counter()
        for old, new in moves:
            change[old] -= 1
            change[new] += 1
        return sum((self.tally[t] + n > 0) - (self.tally[t] > 0) for t, n in change.items())

    def _keeps_regions(self, i, c, old, new):
        node = index_node(i)
        for (channel, position, level), (low, high) in zip(self.regions, self.region_ends):
            if channel == c and node[position] == level and not low < new < high and old != new:
                return False
        return True

    def _keeps_steps(self, i, c, old, new):
        column = self.values[c]
        for axis, stride in enumerate(STRIDES):
            for j in (k for k in (i - stride, i + stride) if 0 <= k < SIZE ** 3 and same_line(i, k, stride)):
                direction = 1 if j < i else -1
                before, after = direction * (old - column[j]), direction * (new - column[j])
                if not same_side(abs(before), abs(after), self.largest_step[axis]):
                    return False
                # No fall may grow as deep as the deepest; one that was as deep may only ease.
                deepest = self.deepest_fall[c][axis]
                if -after > deepest or (-after == deepest and -before != deepest):
                    return False
        return True


def same_line(i, k, stride):
    return i // (stride * SIZE) == k // (stride * SIZE)


def moved_off(look, texts, guard, channel, node, direction):
    """Moves the node's value of the channel by a code or two in direction, and another free value
    of the channel back by as much, so that every stated average and the distinct values stay."""
    free = look.free_nodes(channel)
    if node not in set(free):
        return False
    old = texts[channel][node]
    code = code_of(old, look.levels)
    guard.released = float(old)
    try:
        for step in range(1, LONGEST_TIE_MOVE + 1):
            text = code_text(code + direction * step, look.levels)
            if inside_bounds(look, channel, code + direction * step) and guard.allows_moving_rows(node, channel, float(text)):
                balance = balancing_move(look, texts, guard, channel, free, node, (old, text), -direction * step)
                if balance is not None:
                    for i, new in ((node, text), balance):
                        guard.tally[texts[channel][i]] -= 1
                        guard.tally[new] += 1
                        guard.moved(i, channel, float(new))
                        texts[channel][i] = new
                    return True
    finally:
        guard.released = None
    return False


def balancing_move(look, texts, guard, channel, free, moved, move, codes):
    """(node, text) of a free value taken codes up (or down), far from the moved one, that with
    the first move keeps the stated averages and the distinct count, where the guard allows it."""
    old_text, text = texts[channel][moved], move[1]
    guard.moved(moved, channel, float(text))
    try:
        for i in (free[(k * SCATTER) % len(free)] for k in range(len(free))):
            new = code_text(code_of(texts[channel][i], look.levels) + codes, look.levels)
            if i != moved and inside_bounds(look, channel, code_of(new, look.levels)) \
                    and guard.distinct_change([move, (texts[channel][i], new)]) == 0 \
                    and guard.allows_moving_rows(i, channel, float(new)) and guard.rows_back(i, channel, float(new)):
                return i, new
    finally:
        guard.moved(moved, channel, float(old_text))
    return None


def slice_end_ties(look, texts, guard):
    for kind, args, _ in look.targets:
        if kind not in SLICE_END_KINDS:
            continue
        side, channel, position = SLICE_END_KINDS[kind], CHANNELS.index(args[0]), "rgb".index(args[1])
        stated = node_index(*(int(a) for a in args[3:6]))
        column = guard.values[channel]
        end = column[stated]
        for i in range(SIZE ** 3):
            if index_node(i)[position] == int(args[2]) and i != stated and column[i] == end:
                moved_off(look, texts, guard, channel, i, -side)


def deepest_fall_ties(look, texts, guard, channel):
    step = placed_step(look, channel)
    if step is None:
        return
    column = guard.values[channel]
    depth = column[step[0]] - column[step[1]]
    for line in own_lines(channel):
        for before, after in zip(line, line[1:]):
            if (before, after) != step and column[before] - column[after] >= depth - HALF_CODE_TEXT:
                if not moved_off(look, texts, guard, channel, after, 1):
                    moved_off(look, texts, guard, channel, before, -1)


def settle_lone_extremes(look, texts):
    texts = [list(column) for column in texts]
    if not look.knob("lone_extremes", 0):
        return texts
    guard = TieGuard(look, texts)
    slice_end_ties(look, texts, guard)
    for channel in range(3):
        deepest_fall_ties(look, texts, guard, channel)
    return texts
