"""Stated counts of how values are written, settled last.

Which values need six digits, five, four or fewer, and which lie one unit of
the sixth place off the rounding of their code's level (forms.py), follows
from the codes the model lands on and from how each code is written, not from
the table's shape; a look states these counts to the value. They are settled
after everything else, on the finished table, in two kinds of move:

- a code's written form: where a look allows it (`model form_reach U`, the
  farthest in millionths the stored float of a text may lie from k / levels),
  a code is written as the rounding of its level or one unit beside it. A code keeps one text, so
  all its values change together; the change is a millionth, and equal values
  stay equal, distinct ones distinct;
- a single value moves by a code or two onto a code whose text counts where
  the value is wanted, taking that code's text; it leaves every distinct count
  and every repeated triple as they were.

A move is taken only when it brings the stated counts closer together (their
squared gaps summed, so the largest gap is closed first) and the move guard
finds every other measured property unchanged. Forms are tried before values
move, and one-code moves before two-code ones. Switched on by stating any of
the counts (`target digits`, `digits_at_most`, `unit_off`, `code_rounded`).
"""

import sys

from codes import code_of, code_text, float32
from distinct import Tally
from forms import FORM_KINDS, MICRO, counts_in, micro_text, rounded_micro
from lookfile import SCATTER, SIZE
from move_guard import MoveGuard
from report import rows_but

# The farthest a single value moves, in codes: so small a move is unseen.
REACH = 2
SCATTERED_NODES = [(k * SCATTER) % SIZE ** 3 for k in range(SIZE ** 3)]
ZERO_TEXT = "%.6f" % 0
# Rounds of all moves; each round only narrows the gaps, and the last ones find nothing left.
ROUNDS = 4


def written_forms(code, levels, reach):
    """Texts code may be written as: the library's own form and, where both the text and the float
    nearest to it lie within reach millionths of the level, the rounding of the level and the texts
    one unit either side of it, the nearest first."""
    forms = [code_text(code, levels)]
    nearest = rounded_micro(code, levels)
    for distance, units in sorted((distance_from_level(units, code, levels), units)
                                  for units in (nearest - 1, nearest, nearest + 1)):
        if distance <= reach and micro_text(units) not in forms:
            forms.append(micro_text(units))
    return forms


def distance_from_level(units, code, levels):
    """How far, in millionths, a text of units millionths lies from code's level, written or stored."""
    level = code * MICRO / levels
    return max(abs(units - level), abs(float32(units / MICRO) * MICRO - level))


class FormSettling:
    """The look's stated form counts, the table's counts and the moves that bring them together."""

    def __init__(self, look, texts):
        self.look = look
        self.levels = look.levels
        self.reach = look.knob("form_reach", 0.0)
        self.wanted = [(kind, tuple(args), int(stated)) for kind, args, stated in look.targets if kind in FORM_KINDS]
        self.tally = Tally(texts)
        self.texts = self.tally.texts
        self.guard = MoveGuard(look, texts)
        self.holders = {}
        for c, column in enumerate(self.texts):
            for i, text in enumerate(column):
                self.holders.setdefault(code_of(text, self.levels), set()).add((i, c))
        self.counts = [sum(marks) for marks in zip(*(self.marks(text) for column in self.texts for text in column))]

    def marks(self, text):
        return [counts_in(kind, args, text, self.levels) for kind, args, _ in self.wanted]

    def cost(self, counts):
        # A count of few values has few codes that feed it, so its gap weighs more: a move that
        # closes it may open a gap in a count of many, which many other moves can close.
        return sum((stated - count) ** 2 / (stated + 1) for (_, _, stated), count in zip(self.wanted, counts))

    def counts_after(self, old, new, values):
        return [count + values * (n - o) for count, o, n in zip(self.counts, self.marks(old), self.marks(new))]

    def gains(self, old, new, values=1):
        return self.cost(self.counts_after(old, new, values)) < self.cost(self.counts)

    def settled(self):
        return self.cost(self.counts) == 0

    def set(self, i, c, text):
        old = self.texts[c][i]
        self.counts = self.counts_after(old, text, 1)
        self.holders[code_of(old, self.levels)].discard((i, c))
        self.holders.setdefault(code_of(text, self.levels), set()).add((i, c))
        self.tally.set(i, c, text)
        self.guard.moved(i, c, float(text))

    def free(self, i, c):
        return (i, c) not in self.guard.held and self.texts[c][i] != ZERO_TEXT

    def taken(self, moves):
        """Whether every (node, channel, text) of moves passed the guard in turn; if one fails, none is kept."""
        done = []
        for i, c, text in moves:
            if not self.guard.allows(i, c, float(text)):
                for j, d, old in reversed(done):
                    self.set(j, d, old)
                return False
            done.append((i, c, self.texts[c][i]))
            self.set(i, c, text)
        return True

    def rewrite_codes(self):
        """Writes codes in their other forms where that brings the counts closer."""
        if not self.reach:
            return
        for code in sorted(self.holders):
            holders = sorted(self.holders[code])
            if self.settled():
                return
            written = {self.texts[c][i] for i, c in holders}
            if len(written) != 1 or not all(self.free(i, c) for i, c in holders):
                continue
            old = written.pop()
            for text in written_forms(code, self.levels, self.reach):
                if text != old and self.gains(old, text, len(holders)) and \
                        self.taken([(i, c, text) for i, c in holders]):
                    break

    def target_texts(self, code):
        """The text a value moving onto code takes: the code's own where other values hold it."""
        holders = self.holders.get(code)
        if holders:
            i, c = next(iter(holders))
            return [self.texts[c][i]]
        return written_forms(code, self.levels, self.reach)

    def keeps_distinct(self, i, c, text):
        """Whether the move leaves every distinct count, and the triple it changes unrepeated."""
        triple = self.tally.triple(i)
        return self.tally.change(i, c, text, True) == (0, 0, 0) and self.tally.triples[triple] == 1

    def move_values(self, offset):
        """Moves single free values by offset codes either way where that brings the counts closer."""
        for i in SCATTERED_NODES:
            for c in range(3):
                if self.settled():
                    return
                if self.free(i, c):
                    self.move_value(i, c, offset)

    def move_value(self, i, c, offset):
        old = self.texts[c][i]
        code = code_of(old, self.levels)
        for target in (code - offset, code + offset):
            if target < 1:
                continue
            for text in self.target_texts(target):
                if self.gains(old, text) and self.keeps_distinct(i, c, text) and self.taken([(i, c, text)]):
                    return

    def settle(self):
        for _ in range(ROUNDS):
            before = list(self.counts)
            self.rewrite_codes()
            for offset in range(1, REACH + 1):
                self.move_values(offset)
            if self.settled() or self.counts == before:
                return


def settle_value_forms(look, texts):
    """texts with the stated form counts met, or as nearly as forms and moves of a code or two reach."""
    if not any(kind in FORM_KINDS for kind, _, _ in look.targets):
        return texts
    settling = FormSettling(look, [list(column) for column in texts])
    settling.settle()
    return checked_by_report(look, texts, settling.texts, (), "form counts left unsettled, settling them moved")


def checked_by_report(look, texts, settled, kinds, complaint):
    """settled, unless the report's rows but those of kinds (and the form counts) moved from texts.

    The guard reasons row by row; the report itself has the last word, and a table whose
    other rows moved keeps its unsettled counts instead."""
    changed = [line for before, line in zip(rows_but(look, texts, kinds), rows_but(look, settled, kinds))
               if before != line]
    if changed:
        print("%s: %s: %s" % (look.name, complaint, "; ".join(changed)), file=sys.stderr)
        return texts
    return settled
