"""Stated median and 99th percentile of the second differences settled on codes.

The model's field bends about as much as the print, but a quantile of some
three hundred thousand bends is stated to a millionth: the median sits where a
hundred bends share each millionth, so a table that bends a little too gently
in the bulk may need a thousand of them lifted across it, each by a millionth
or two; the 99th percentile sits where creases thin out, so a table a little
too sharp at the top needs its largest bends eased below it. Both
are done by moving single free values by a few codes: a value's own bends
along each axis change by twice its move and its neighbours' by once, so a
move is taken only where it carries bends across the line the right way and
none the wrong way, leaves the largest bend and the other line alone, keeps
the count of distinct values, and passes the move guard for everything else.
No value moves twice. Switched on by `model settle_bend_quantiles 1`.
"""

import sys

from codes import code_of, code_text
from counts import inside_bounds
from lookfile import SCATTER, SIZE, STRIDES
from move_guard import MoveGuard, second_differences
from report import rows_but

# Values are six-decimal texts: in millionths every value and bend is a whole number.
MICRO = 10 ** 6
# The farthest a value moves, in codes: so small a move is unseen. One-code
# moves are all tried before any longer one.
REACH = 3
SHARES = {"second_diff_median": lambda count: count // 2, "second_diff_p99": lambda count: int(0.99 * count)}


def micro(text):
    return round(float(text) * MICRO)


class Line:
    """A stated bend at a rank: the rank-th smallest bend is the stated one when fewer than rank + 1
    lie below it and more than rank at or below it."""

    def __init__(self, stated, rank, bends):
        self.stated = round(stated * MICRO)
        self.rank = rank
        self.below = sum(b < self.stated for b in bends)
        self.at_or_below = sum(b <= self.stated for b in bends)

    def met(self):
        return self.below <= self.rank < self.at_or_below

    def too_low(self):
        """Whether the bend at the rank is below the stated one (the bends must rise across it)."""
        return self.below > self.rank

    def crossings(self, old, new):
        """(change of the count below, of the count at or below) as one bend goes from old to new."""
        return (new < self.stated) - (old < self.stated), (new <= self.stated) - (old <= self.stated)

    def count(self, changes):
        for old, new in changes:
            below, at_or_below = self.crossings(old, new)
            self.below += below
            self.at_or_below += at_or_below


class BendGuard(MoveGuard):
    """The move guard with the bends left to the settling, which moves them on purpose."""

    def _keeps_bends(self, i, c, old, new):
        return True


class BendField:
    """The table in millionths, with the bends a move of one value changes."""

    def __init__(self, texts):
        self.values = [[micro(t) for t in column] for column in texts]

    def changes(self, i, c, delta):
        """(old, new) of every bend that channel c of node i moving by delta changes."""
        column = self.values[c]
        for stride in STRIDES:
            k = (i // stride) % SIZE
            for offset, weight in ((-1, 1), (0, -2), (1, 1)):
                if 0 < k + offset < SIZE - 1:
                    centre = i + offset * stride
                    bend = column[centre + stride] - 2 * column[centre] + column[centre - stride]
                    yield abs(bend), abs(bend + weight * delta)


class Settling:
    def __init__(self, look, texts):
        self.look = look
        self.texts = texts
        self.field = BendField(texts)
        self.guard = BendGuard(look, texts)
        bends = second_differences(self.field.values)
        self.largest = max(bends)
        self.lines = {kind: Line(stated, SHARES[kind](len(bends)), bends)
                      for kind, _, stated in look.targets if kind in SHARES}
        self.counts = {}
        for column in texts:
            for text in column:
                self.counts[text] = self.counts.get(text, 0) + 1
        self.moved = set()

    def keeps_distinct(self, old, new):
        return (self.counts.get(new, 0) == 0) == (self.counts[old] == 1)

    def gain(self, line, changes):
        """How many bends the changes carry across the line the way it needs, or None when any
        goes the wrong way or too many end below it."""
        below = at_or_below = 0
        for old, new in changes:
            step_below, step_at_or_below = line.crossings(old, new)
            if step_below > 0 if line.too_low() else step_at_or_below < 0:
                return None
            below, at_or_below = below + step_below, at_or_below + step_at_or_below
        if line.too_low():
            return -below
        return at_or_below if line.below + below <= line.rank else None

    def others_kept(self, line, changes):
        """Whether no bend passes the largest and the other lines keep their counts."""
        if any(new > self.largest for _, new in changes):
            return False
        others = [other for other in self.lines.values() if other is not line]
        return all(other.crossings(old, new) == (0, 0) for other in others for old, new in changes)

    def trial(self, line, i, c, codes):
        """(gain, text, changes) of moving channel c of node i by codes, or None if not allowed."""
        old_text = self.texts[c][i]
        code = code_of(old_text, self.look.levels) + codes
        text = code_text(code, self.look.levels)
        if text == old_text or not inside_bounds(self.look, c, code) or not self.keeps_distinct(old_text, text):
            return None
        changes = list(self.field.changes(i, c, micro(text) - micro(old_text)))
        gained = self.gain(line, changes)
        if not gained or not self.others_kept(line, changes) or not self.guard.allows(i, c, float(text)):
            return None
        return gained, text, changes

    def move(self, i, c, text, changes):
        old = self.texts[c][i]
        self.counts[old] -= 1
        self.counts[text] = self.counts.get(text, 0) + 1
        self.texts[c][i] = text
        self.field.values[c][i] = micro(text)
        self.guard.moved(i, c, float(text))
        for line in self.lines.values():
            line.count(changes)
        self.moved.add((i, c))

    def candidates(self, line, reach):
        """The values in every bend that a move of at most reach codes can carry across the line,
        spread over the cube so that the moves do not gather in its first planes."""
        reach = 2 * reach * MICRO // self.look.levels + 2
        found = set()
        for c, column in enumerate(self.field.values):
            for stride in STRIDES:
                for i in range(SIZE ** 3):
                    if 0 < (i // stride) % SIZE < SIZE - 1:
                        bend = abs(column[i + stride] - 2 * column[i] + column[i - stride])
                        if abs(bend - line.stated) <= reach:
                            found |= {(i - stride, c), (i, c), (i + stride, c)}
        return sorted(found, key=lambda node: ((node[0] * SCATTER) % SIZE ** 3, node[1]))

    def settle(self, line, reach):
        """Moves values by one code, then by more up to reach, most bends carried first."""
        nodes = self.candidates(line, reach)
        for codes in range(1, reach + 1):
            for least_gain in (3, 2, 1):
                for i, c in nodes:
                    if line.met():
                        return
                    if (i, c) in self.moved or (i, c) in self.guard.held:
                        continue
                    for step in (codes, -codes):
                        tried = self.trial(line, i, c, step)
                        if tried and tried[0] >= least_gain:
                            self.move(i, c, tried[1], tried[2])
                            break


def other_rows(look, texts):
    """The report without the two bend quantiles and the tally of properties met."""
    return rows_but(look, texts, SHARES)


def settled_line(look, texts, kind):
    """texts with the stated bend of one kind met, or the texts as they were when moves of a few
    codes cannot meet it: a quantile moved only part of the way is no gain."""
    settling = Settling(look, [list(column) for column in texts])
    line = settling.lines.get(kind)
    if line is None or line.met():
        return texts
    settling.settle(line, REACH)
    return settling.texts if line.met() else texts


def settle_bend_quantiles(look, texts):
    """texts with the stated median and 99th percentile of the second differences met, as far as
    moves of a few codes reach."""
    if not look.knob("settle_bend_quantiles", 0):
        return texts
    settled = texts
    # The creases first: their moves are the larger, and the bulk's one-code moves then keep them.
    for kind in ("second_diff_p99", "second_diff_median"):
        settled = settled_line(look, settled, kind)
    # The guard reasons move by move; the report has the last word.
    changed = [line for before, line in zip(other_rows(look, texts), other_rows(look, settled))
               if before != line]
    if changed:
        print("%s: bend quantiles left unsettled, settling them moved: %s" % (look.name, "; ".join(changed)),
              file=sys.stderr)
        return texts
    return settled
