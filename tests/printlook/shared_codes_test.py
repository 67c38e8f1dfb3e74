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

DISTINCT = ["distinct %d", "distinct_channel R %d", "distinct_channel G %d", "distinct_channel B %d",
            "distinct_triples %d"]


class SharedCodesTest(FieldTableCase):
    field = staticmethod(field)

    def shared_table(self):
        """(texts, bound node index, channel): the field with one of two G values on a code
        rewritten a unit off, as a look would state it."""
        holders = {}
        for i, text in enumerate(self.texts[1]):
            holders.setdefault(code_of(text, LEVELS), []).append(i)
        bound = next(nodes[0] for nodes in holders.values() if len(nodes) > 1)
        texts = [list(column) for column in self.texts]
        texts[1][bound] = micro_text(micro(texts[1][bound]) + 1)
        return texts, bound

    def test_the_bound_text_stays_and_the_code_is_written_once(self):
        texts, bound = self.shared_table()
        measures = Measures(texts, LEVELS)
        distinct = [line % measures.measure(line.split()[0], line.split()[1:-1]) for line in DISTINCT]
        node = index_node(bound)
        look = written_look(self.directory.name, ["value %d %d %d G %s" % (*node, texts[1][bound])] +
                            ["target " + target for target in GUARDED + distinct + ["shared_codes 0"]])
        self.assertEqual(measures.measure("shared_codes", ()), 1)

        settled = settle_shared_codes(look, [list(column) for column in texts])

        self.assertEqual(Measures(settled, LEVELS).measure("shared_codes", ()), 0)
        self.assertEqual(settled[1][bound], texts[1][bound])
        self.assertEqual(rows_but(look, texts, ("shared_codes",)), rows_but(look, settled, ("shared_codes",)))
        for c in range(3):
            for i, (before, after) in enumerate(zip(texts[c], settled[c])):
                moved = abs(code_of(after, LEVELS) - code_of(before, LEVELS))
                self.assertLessEqual(moved, REACH, "channel %d at %s" % (c, index_node(i)))

    def test_a_look_that_does_not_state_it_is_left_alone(self):
        texts, _ = self.shared_table()
        look = written_look(self.directory.name, ["target " + target for target in GUARDED])
        self.assertIs(settle_shared_codes(look, texts), texts)


if __name__ == "__main__":
    unittest.main()
