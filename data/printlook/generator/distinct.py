"""Stated counts of distinct values settled on codes.

How many distinct six-decimal values a table holds (in all channels, in each,
as whole triples, or leaving out zero) follows from the model only roughly:
two neighbouring values land on one code or on two by a rounding. The counts
are settled by moving single values by a code or two: a value that is the only
one on its code moves onto a code another value already holds to lower a
count, and one of several values on a code moves onto an unused code to raise
it. The counts are settled jointly, since one move changes the count of its
channel, of all channels and of triples at once; a move is taken only when it
brings the counts closer to the stated ones as a whole, and only when the
move guard finds every other measured property unchanged. Where a triple count
needs lowering further than single values reach, a node's whole triple moves
onto a triple within a few codes. A count that cannot be reached stays as
close as the moves bring it.
"""

import itertools
import sys

from codes import code_of, code_text
from lookfile import CHANNELS, SIZE
from move_guard import MoveGuard
from report import rows_but

DISTINCT_KINDS = ("distinct", "distinct_channel", "distinct_triples", "distinct_nonzero")
# The farthest a value moves, in codes: so small a move is unseen.
REACH = 3
# A stride through the nodes coprime to their count, so that moves spread over the cube.
SPREAD = 7919
ZERO_TEXT = "%.6f" % 0


def added(counts, key):
    counts[key] = counts.get(key, 0) + 1


def removed(counts, key):
    """Takes one count off; a key none holds leaves, so that the count of keys is the distinct count."""
    counts[key] -= 1
    if not counts[key]:
        del counts[key]


class Tally:
    """Counts of each value per channel, over all channels and of each triple."""

    def __init__(self, texts):
        self.texts = texts
        self.channels = [{} for _ in range(3)]
        self.overall = {}
        self.triples = {}
        for c, column in enumerate(texts):
            for text in column:
                added(self.channels[c], text)
                added(self.overall, text)
        for triple in zip(*texts):
            added(self.triples, triple)

    def measure(self, kind, args):
        if kind == "distinct_channel":
            return len(self.channels[CHANNELS.index(args[0])])
        if kind == "distinct_triples":
            return len(self.triples)
        return len(self.overall) - (kind == "distinct_nonzero" and ZERO_TEXT in self.overall)

    def triple(self, i):
        return tuple(column[i] for column in self.texts)

    def set(self, i, c, text):
        removed(self.triples, self.triple(i))
        removed(self.channels[c], self.texts[c][i])
        removed(self.overall, self.texts[c][i])
        self.texts[c][i] = text
        added(self.channels[c], text)
        added(self.overall, text)
        added(self.triples, self.triple(i))

    def change(self, i, c, text, triples_wanted):
        """(change of channel c's count, of the overall count, of the triple count) if channel c
        of node i took text; the triple count only when wanted, since it is the dearest."""
        old = self.texts[c][i]
        channel = self.channels[c]
        overall = (text not in self.overall) - (self.overall[old] == 1)
        if not triples_wanted:
            return (text not in channel) - (channel[old] == 1), overall, 0
        triple = self.triple(i)
        moved = triple[:c] + (text,) + triple[c + 1:]
        return (text not in channel) - (channel[old] == 1), overall, \
            (moved not in self.triples) - (self.triples[triple] == 1)


class Settling:
    """The look's stated distinct counts, the table's counts and the moves that bring them together."""

    def __init__(self, look, texts):
        self.look = look
        self.tally = Tally(texts)
        self.guard = MoveGuard(look, texts)
        self.wanted = [(kind, args, int(stated)) for kind, args, stated in look.targets if kind in DISTINCT_KINDS]
        self.triples_wanted = any(kind == "distinct_triples" for kind, _, _ in self.wanted)
        self.gaps_now = self.gaps()

    def gaps(self):
        return [stated - self.tally.measure(kind, args) for kind, args, stated in self.wanted]

    def gain(self, i, c, text):
        """How much closer a single-value move brings the counts, all together."""
        channel, overall, triples = self.tally.change(i, c, text, self.triples_wanted)
        steps = {"distinct": overall, "distinct_nonzero": overall, "distinct_triples": triples}
        total = 0
        for (kind, args, _), gap in zip(self.wanted, self.gaps_now):
            if kind == "distinct_channel":
                step = channel if CHANNELS.index(args[0]) == c else 0
            else:
                step = steps[kind]
            total += abs(gap) - abs(gap - step)
        return total

    def move(self, i, c, text):
        self.tally.set(i, c, text)
        self.guard.moved(i, c, float(text))
        self.gaps_now = self.gaps()

    def sweep(self, offset, least_gain):
        """Moves each free value by offset codes either way where that brings the counts least_gain closer."""
        levels = self.look.levels
        texts = self.tally.texts
        for i in ((k * SPREAD) % SIZE ** 3 for k in range(SIZE ** 3)):
            for c in range(3):
                if not any(self.gaps_now):
                    return
                if (i, c) in self.guard.held or texts[c][i] == ZERO_TEXT:
                    continue
                code = code_of(texts[c][i], levels)
                for text in (code_text(code - offset, levels), code_text(code + offset, levels)):
                    if self.gain(i, c, text) >= least_gain and \
                            self.guard.allows(i, c, float(text)):
                        self.move(i, c, text)
                        break

    def settle_values(self):
        for offset in range(1, REACH + 1):
            for least_gain in range(len(self.wanted), 0, -1):
                # A move gains at most one on each count still off.
                if least_gain <= sum(1 for gap in self.gaps_now if gap):
                    self.sweep(offset, least_gain)

    def triples_short(self):
        return any(kind == "distinct_triples" and gap < 0 for (kind, _, _), gap in zip(self.wanted, self.gaps_now))

    def settle_triples(self):
        """Moves lone triples onto another node's triple within REACH codes in every channel."""
        if not self.triples_short():
            return
        nearby = NearbyTriples(self.tally, self.look.levels)
        for i in ((k * SPREAD) % SIZE ** 3 for k in range(SIZE ** 3)):
            if not self.triples_short():
                return
            if self.tally.triples[self.tally.triple(i)] > 1:
                continue
            for triple in nearby.around(self.tally.triple(i)):
                if self.took_triple(i, triple):
                    break

    def took_triple(self, i, triple):
        """Whether node i took the triple, which must bring the counts closer and pass the guard channel by channel."""
        before = sum(map(abs, self.gaps_now))
        old = self.tally.triple(i)
        taken = []
        for c in (c for c in range(3) if triple[c] != old[c]):
            if not self.guard.allows(i, c, float(triple[c])):
                break
            self.move(i, c, triple[c])
            taken.append(c)
        else:
            if sum(map(abs, self.gaps_now)) < before:
                return True
        for c in reversed(taken):
            self.move(i, c, old[c])
        return False


class NearbyTriples:
    """The table's triples found by their codes, each channel within REACH."""

    def __init__(self, tally, levels):
        self.tally = tally
        self.levels = levels
        self.cells = {}
        for triple in tally.triples:
            self.cells.setdefault(self._cell(self._codes(triple)), []).append(triple)

    def _codes(self, triple):
        return tuple(code_of(text, self.levels) for text in triple)

    @staticmethod
    def _cell(codes):
        return tuple(code // (REACH + 1) for code in codes)

    def around(self, triple):
        """Other triples still in the table within REACH codes in every channel, nearest first."""
        codes = self._codes(triple)
        cell = self._cell(codes)
        found = []
        for offset in itertools.product((-1, 0, 1), repeat=3):
            for other in self.cells.get(tuple(a + b for a, b in zip(cell, offset)), ()):
                distance = [abs(a - b) for a, b in zip(self._codes(other), codes)]
                if other != triple and max(distance) <= REACH and other in self.tally.triples:
                    found.append((sum(distance), other))
        return [other for _, other in sorted(found)]


def other_rows(look, texts):
    """The report without its distinct counts and the tally of properties met."""
    return rows_but(look, texts, DISTINCT_KINDS)


def settle_distinct(look, texts):
    """texts with the stated distinct counts met, or as nearly as moves of a few codes reach."""
    if not any(kind in DISTINCT_KINDS for kind, _, _ in look.targets):
        return texts
    settling = Settling(look, [list(column) for column in texts])
    settling.settle_values()
    settling.settle_triples()
    # The guard reasons row by row; the report itself has the last word, and a
    # table whose other rows moved keeps its unsettled counts instead.
    changed = [line for before, line in zip(other_rows(look, texts), other_rows(look, settling.tally.texts))
               if before != line]
    if changed:
        print("%s: distinct counts left unsettled, settling them moved: %s" % (look.name, "; ".join(changed)),
              file=sys.stderr)
        return texts
    return settling.tally.texts
