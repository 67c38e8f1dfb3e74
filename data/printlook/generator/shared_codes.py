"""One written text per code.

A stated value may lie on a code whose own text is one unit of the sixth place
beside it (a level halfway between two six-place decimals can be written either
way), so a free value the model lands on the same code comes out with the other
text: two distinct values, one code. A look that states every distinct value on
a code of its own (`target shared_codes 0`) moves such free values a code or two
onto an unused code, where they stay as distinct as they were.

Where the shared text is held by two free values or more, none can leave alone
without adding a distinct value: the others still hold the text. A look may
have them written with the kept text where that changes no distinct count, the
last of them moved off onto an unused code (`model join_shared_codes 1`), up to
`model shared_code_reach` codes away where the nearer codes are all in use.
A mover that cannot take the kept text (its channel has no other value of it)
leaves with the other such movers for one unused code together, which keeps
every channel's count as it was.
"""

from codes import code_of
from forms import SHARED_CODES
from value_forms import REACH, SCATTERED_NODES, FormSettling, checked_by_report, written_forms


class SharedCodeSettling(FormSettling):
    def kept_text(self, holders):
        """The text a shared code keeps: a held value's, since held values never move."""
        held = sorted(self.texts[c][i] for i, c in holders if not self.free(i, c))
        return held[0] if held else min(self.texts[c][i] for i, c in holders)

    def unused_texts(self, code, reach=REACH):
        """Texts of the unused codes up to reach codes from code, the nearest first."""
        for offset in range(1, int(reach) + 1):
            for target in (code - offset, code + offset):
                if target >= 1 and not self.holders.get(target):
                    yield from written_forms(target, self.levels, self.reach)

    def move_off(self, i, c, code, reach=REACH):
        """Moves value (i, c) onto the nearest unused code where it stays as distinct as it was."""
        return any(self.keeps_distinct(i, c, text) and self.taken([(i, c, text)])
                   for text in self.unused_texts(code, reach))

    def split_elsewhere(self):
        """A move that adds one distinct value and changes no other distinct count: a free value
        whose text is its channel's only one of it, but found in another channel too, onto an
        unused code."""
        for i in SCATTERED_NODES:
            for c in range(3):
                text = self.texts[c][i]
                if not self.free(i, c) or self.tally.channels[c][text] != 1 or self.tally.overall[text] < 2:
                    continue
                for new in self.unused_texts(code_of(text, self.levels)):
                    if self.tally.change(i, c, new, True) == (0, 1, 0):
                        yield i, c, new

    def join_kept(self, i, c, kept):
        """Writes value (i, c) with the code's kept text, which loses one distinct value overall,
        and gives it back by a split elsewhere."""
        if self.tally.change(i, c, kept, True) != (0, -1, 0):
            return False
        return any(self.taken([(i, c, kept), split]) for split in self.split_elsewhere())

    def join_sharers(self, code, movers, kept):
        """Writes the movers with the kept text where that changes no distinct count (the shared
        text stays with the others), then moves the last of them off onto an unused code up to
        the look's reach away, or the movers left on the code leave together; undone if both are
        refused."""
        joined = []
        for i, c in movers:
            old = self.texts[c][i]
            if self.tally.change(i, c, kept, True) == (0, 0, 0) and self.taken([(i, c, kept)]):
                joined.append((i, c, old))
        reach = self.look.knob("shared_code_reach", REACH)
        if all(self.move_off(i, c, code, reach) for i, c in movers if self.texts[c][i] != kept):
            return
        if self.move_together(code, [(i, c) for i, c in movers if code_of(self.texts[c][i], self.levels) == code
                                     and self.texts[c][i] != kept], reach):
            return
        for i, c, old in reversed(joined):
            self.set(i, c, old)

    def distinct_counts(self):
        return (tuple(len(channel) for channel in self.tally.channels), len(self.tally.overall),
                len(self.tally.triples))

    def move_together(self, code, movers, reach):
        """Moves all the movers onto one unused text up to reach codes away, where no distinct count
        changes: the shared text leaves every channel it was in and the new one takes its place there.
        Needed where a mover cannot take the kept text alone (its channel has no other value of it)."""
        counts = self.distinct_counts()
        old = [(i, c, self.texts[c][i]) for i, c in movers]
        for text in self.unused_texts(code, reach):
            if self.taken([(i, c, text) for i, c in movers]):
                if self.distinct_counts() == counts:
                    return True
                for i, c, before in reversed(old):
                    self.set(i, c, before)
        return False

    def settle(self):
        for code, holders in sorted(self.holders.items()):
            holders = sorted(holders)
            kept = self.kept_text(holders)
            for i, c in holders:
                if self.texts[c][i] != kept and self.free(i, c):
                    self.move_off(i, c, code) or self.join_kept(i, c, kept)
        if self.look.knob("join_shared_codes", 0):
            for code, holders in sorted(self.holders.items()):
                kept = self.kept_text(sorted(holders))
                movers = sorted((i, c) for i, c in holders if self.texts[c][i] != kept and self.free(i, c))
                if len(movers) > 1:
                    self.join_sharers(code, movers, kept)


def settle_shared_codes(look, texts):
    """texts with every code written one way, where the look states it and moves of a code or two reach."""
    if not any(kind == SHARED_CODES for kind, _, _ in look.targets):
        return texts
    settling = SharedCodeSettling(look, [list(column) for column in texts])
    settling.settle()
    return checked_by_report(look, texts, settling.texts, (SHARED_CODES,), "shared codes left, separating them moved")
