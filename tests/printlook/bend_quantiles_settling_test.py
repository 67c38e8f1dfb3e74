"""The settling of the stated median and 99th percentile of the second differences, on a small
made-up look.

Each is asked as the bend a few hundred ranks (the median) or a few dozen (the 99th
percentile) either way of its own holds, so that some bend already has the asked size
exactly, beside a handful of
stated properties of every sort the move guard reasons about: the settled table must meet
it, every other report row must come out as it went in, and no value may move further than
the settling reaches. One asked far beyond that reach must leave the table as it was.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from bend_quantiles import REACH, other_rows, settle_bend_quantiles  # noqa: E402
from codes import code_of  # noqa: E402
from distinct_settling_test import field  # noqa: E402
from lookfile import node_index  # noqa: E402
from metrics import Measures  # noqa: E402
from move_guard import second_differences  # noqa: E402

GUARDED = ["falls R 0", "own_equal R 0", "quantile G 0.50 0.4", "mean B 0.4", "count_above R 0.5 0",
           "largest_step 0", "largest_fall R 0", "slope R r 0", "max_second_diff 0", "mean_step B g 0",
           "distinct 0", "zeros R 0"]
# (kind, its rank among the sorted bends, how many ranks away the asked bend lies): both asked both ways.
CASES = [("second_diff_median", lambda count: count // 2, 300), ("second_diff_median", lambda count: count // 2, -300),
         ("second_diff_p99", lambda count: int(0.99 * count), 40),
         ("second_diff_p99", lambda count: int(0.99 * count), -40)]


def look_with(directory, texts, asked):
    lines = ["entry 0 0 0 %s %s %s" % tuple(column[0] for column in texts),
             "value 10 20 5 G %s" % texts[1][node_index(10, 20, 5)], "model settle_bend_quantiles 1"]
    return written_look(directory, lines + ["target " + target for target in GUARDED + [asked]])


class BendQuantilesSettlingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.texts = texts_of(field)
        cls.bends = sorted(second_differences(Measures(cls.texts, LEVELS).values))

    def settled(self, kind, size):
        asked = "%s %.6f" % (kind, size)
        with tempfile.TemporaryDirectory() as directory:
            look = look_with(directory, self.texts, asked)
            return look, settle_bend_quantiles(look, [list(column) for column in self.texts])

    def test_each_quantile_is_met_from_either_side_and_nothing_else_moves(self):
        for kind, rank, offset in CASES:
            with self.subTest(kind=kind, offset=offset):
                own, size = (self.bends[rank(len(self.bends)) + ranks] for ranks in (0, offset))
                self.assertNotAlmostEqual(own, size, 6, "the asked bend is the field's own")
                look, settled = self.settled(kind, size)
                (_, _, stated), = [target for target in look.targets if target[0] == kind]
                got = Measures(settled, LEVELS).measure(kind, ())
                self.assertLessEqual(abs(got - stated), look.precisions[(kind, ())] + 1e-12, "%s: %r" % (kind, got))
                self.assertEqual(other_rows(look, self.texts), other_rows(look, settled))
                moves = [abs(code_of(a, LEVELS) - code_of(b, LEVELS))
                         for old, new in zip(self.texts, settled) for a, b in zip(old, new)]
                self.assertTrue(0 < max(moves) <= REACH, "largest move %d codes" % max(moves))

    def test_a_quantile_beyond_reach_leaves_the_table(self):
        _, settled = self.settled("second_diff_median", self.bends[len(self.bends) // 2] + 0.002)
        self.assertEqual(settled, self.texts)


if __name__ == "__main__":
    unittest.main()
