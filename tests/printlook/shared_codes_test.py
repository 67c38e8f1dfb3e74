"""One text per code, on a small made-up look.

A value the look binds is written one unit off its code's own text, while a
free value on the same code keeps the code's text: two distinct values, one
code. Settling must leave the bound value as it is, give the code one text,
keep every distinct count and every other report row, and move nothing more
than a code or two.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, FieldTableCase, written_look  # noqa: E402
from codes import code_of  # noqa: E402
from distinct_settling_test import GUARDED, field  # noqa: E402
from forms import micro, micro_text  # noqa: E402
from lookfile import index_node  # noqa: E402
from metrics import Measures  # noqa: E402
from report import rows_but  # noqa: E402
from shared_codes import settle_shared_codes  # noqa: E402
from value_forms import REACH  # noqa: E402

# How far the last of several sharers may move off their code, in codes.
JOIN_REACH = 3
# Codes holding three G values tried; the guard lets some of them be written once.
JOIN_CASES = 4
DISTINCT = ["distinct %d", "distinct_channel R %d", "distinct_channel G %d", "distinct_channel B %d",
            "distinct_triples %d"]


class SharedCodesTest(FieldTableCase):
    field = staticmethod(field)

    def shared_tables(self, sharers, count):
        """(texts, bound node index) of the first count codes holding sharers G values: the field
        with the first of them rewritten a unit off, as a look would state it."""
        holders = {}
        for i, text in enumerate(self.texts[1]):
            holders.setdefault(code_of(text, LEVELS), []).append(i)
        tables = []
        for nodes in [nodes for nodes in holders.values() if len(nodes) == sharers][:count]:
            texts = [list(column) for column in self.texts]
            texts[1][nodes[0]] = micro_text(micro(texts[1][nodes[0]]) + 1)
            tables.append((texts, nodes[0]))
        return tables

    def shared_table(self):
        return self.shared_tables(sharers=2, count=1)[0]

    def test_the_bound_text_stays_and_the_code_is_written_once(self):
        self.check_settled(*self.shared_table())

    def test_several_free_sharers_are_joined_and_the_last_moved_off(self):
        # With two free values or more on the code none can leave alone without adding a distinct
        # value. Joined, the last must move up to JOIN_REACH codes off, which the guard refuses
        # where its neighbours leave no room: those codes stay as they were.
        joining = ["model join_shared_codes 1", "model shared_code_reach %d" % JOIN_REACH]
        written_once = 0
        for texts, bound in self.shared_tables(sharers=3, count=JOIN_CASES):
            with self.subTest(bound=index_node(bound)):
                unjoined = settle_shared_codes(self.look_of(texts, bound), [list(column) for column in texts])
                self.assertEqual(Measures(unjoined, LEVELS).measure("shared_codes", ()), 1)
                look = self.look_of(texts, bound, joining)
                settled = settle_shared_codes(look, [list(column) for column in texts])
                if Measures(settled, LEVELS).measure("shared_codes", ()) == 0:
                    written_once += 1
                    self.check_kept(look, texts, settled, bound, JOIN_REACH)
                else:
                    self.assertEqual(settled, texts)
        self.assertGreater(written_once, 0)

    def blue_bound_tables(self, count):
        """(texts, bound node index) of the first count codes holding one B value and two G values:
        the B one rewritten a unit off. G has no value of the kept text, so neither free G value can
        take it alone without adding one to G's count."""
        holders = {}
        for c in (1, 2):
            for i, text in enumerate(self.texts[c]):
                holders.setdefault(code_of(text, LEVELS), []).append((i, c))
        tables = []
        for held in holders.values():
            if sorted(c for _, c in held) == [1, 1, 2] and len(tables) < count:
                texts = [list(column) for column in self.texts]
                bound = next(i for i, c in held if c == 2)
                texts[2][bound] = micro_text(micro(texts[2][bound]) + 1)
                tables.append((texts, bound))
        return tables

    def test_sharers_that_cannot_take_the_kept_text_leave_together(self):
        # Each G sharer alone would add a distinct G value wherever it went; together they take
        # their text to one unused code and every count stays.
        joining = ["model join_shared_codes 1", "model shared_code_reach %d" % JOIN_REACH]
        written_once = 0
        for texts, bound in self.blue_bound_tables(JOIN_CASES):
            with self.subTest(bound=index_node(bound)):
                look = self.look_of(texts, bound, joining, channel=2)
                settled = settle_shared_codes(look, [list(column) for column in texts])
                if Measures(settled, LEVELS).measure("shared_codes", ()) == 0:
                    written_once += 1
                    self.check_kept(look, texts, settled, bound, JOIN_REACH, channel=2)
                    moved = {settled[1][i] for i in range(len(texts[1])) if settled[1][i] != texts[1][i]}
                    self.assertEqual(len(moved), 1)
                else:
                    self.assertEqual(settled, texts)
        self.assertGreater(written_once, 0)

    def look_of(self, texts, bound, lines=(), channel=1):
        """The made-up look binding the rewritten value and stating every distinct count now."""
        measures = Measures(texts, LEVELS)
        distinct = [line % measures.measure(line.split()[0], line.split()[1:-1]) for line in DISTINCT]
        node = index_node(bound)
        value = "value %d %d %d %s %s" % (*node, "RGB"[channel], texts[channel][bound])
        return written_look(self.directory.name, [value] + list(lines) +
                            ["target " + target for target in GUARDED + distinct + ["shared_codes 0"]])

    def check_settled(self, texts, bound):
        look = self.look_of(texts, bound)
        self.assertEqual(Measures(texts, LEVELS).measure("shared_codes", ()), 1)
        settled = settle_shared_codes(look, [list(column) for column in texts])
        self.assertEqual(Measures(settled, LEVELS).measure("shared_codes", ()), 0)
        self.check_kept(look, texts, settled, bound, REACH)

    def check_kept(self, look, texts, settled, bound, reach, channel=1):
        """The bound text, every other report row and every value within reach codes kept."""
        self.assertEqual(settled[channel][bound], texts[channel][bound])
        self.assertEqual(rows_but(look, texts, ("shared_codes",)), rows_but(look, settled, ("shared_codes",)))
        for c in range(3):
            for i, (before, after) in enumerate(zip(texts[c], settled[c])):
                moved = abs(code_of(after, LEVELS) - code_of(before, LEVELS))
                self.assertLessEqual(moved, reach, "channel %d at %s" % (c, index_node(i)))

    def test_a_look_that_does_not_state_it_is_left_alone(self):
        texts, _ = self.shared_table()
        look = written_look(self.directory.name, ["target " + target for target in GUARDED])
        self.assertIs(settle_shared_codes(look, texts), texts)


if __name__ == "__main__":
    unittest.main()
