"""The settling of distinct-value counts, on a small made-up look.

The look is a smooth field with a ripple (so that its own-axis falls, bends and
ties are not all zero) and a handful of stated properties of every sort the
move guard reasons about. The counts are asked up and down from what the field
holds; every other report row must come out as it went in.
"""

import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, FieldTableCase, written_look  # noqa: E402
from codes import code_of  # noqa: E402
from distinct import REACH, other_rows, settle_distinct  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from metrics import Measures  # noqa: E402
from move_guard import MoveGuard  # noqa: E402

# Stated properties the settling must leave alone; their stated values do not
# matter here, only that their rows come out unchanged.
GUARDED = ["falls R 0", "own_equal R 0", "quantile G 0.50 0.4", "mean B 0.4", "count_above R 0.5 0",
           "largest_step 0", "largest_fall R 0", "cross_spread G 16 0", "slope R r 0", "max_second_diff 0",
           "second_diff_median 0", "mean_step B g 0", "order_kept 0", "chroma_ratio_median 0",
           "equal_neighbours 0", "diagonal_rises 0"]


def field(r, g, b):
    x, y, z = r / 32, g / 32, b / 32
    return (0.1 + 0.6 * x + 0.1 * y + 0.05 * z + 0.012 * math.sin(2.3 * r + b),
            0.05 + 0.2 * x + 0.65 * y + 0.05 * z + 0.004 * math.sin(0.9 * r + 1.3 * b),
            0.08 + 0.1 * x + 0.1 * y + 0.6 * z + 0.001 * math.cos(0.1 * r * g))


def look_with(directory, texts, targets, knobs=()):
    lines = ["entry 0 0 0 %s %s %s" % tuple(column[0] for column in texts),
             "value 10 20 5 G %s" % texts[1][node_index(10, 20, 5)]] + ["model " + knob for knob in knobs]
    return written_look(directory, lines + ["target " + target for target in GUARDED + targets])


class DistinctSettlingTest(FieldTableCase):
    field = staticmethod(field)

    def settled(self, asked):
        """(look, settled texts) for targets asked as (kind, args, change from the field's count)."""
        targets = ["%s %s %d" % (kind, " ".join(args), self.count(kind, args) + change)
                   for kind, args, change in asked]
        look = look_with(self.directory.name, self.texts, targets)
        return look, settle_distinct(look, [list(column) for column in self.texts])

    def assert_only_counts_moved(self, look, settled):
        self.assertEqual(other_rows(look, self.texts), other_rows(look, settled))
        for c in range(3):
            for i, (before, after) in enumerate(zip(self.texts[c], settled[c])):
                moved = abs(code_of(after, LEVELS) - code_of(before, LEVELS))
                self.assertLessEqual(moved, REACH, "channel %d at %s" % (c, index_node(i)))
                if (i, c) in look.fixed:
                    self.assertEqual(before, after, "bound channel %d at %s" % (c, index_node(i)))

    def test_reachable_counts_are_met_and_nothing_else_moves(self):
        cases = [
            [("distinct", (), -60)],
            [("distinct", (), 60)],
            [("distinct_nonzero", (), -25)],
            # Jointly: one channel down, another up, the overall count held.
            [("distinct", (), 0), ("distinct_channel", ("G",), -40), ("distinct_channel", ("B",), 40)],
        ]
        for asked in cases:
            with self.subTest(asked=asked):
                look, settled = self.settled(asked)
                self.assert_only_counts_moved(look, settled)
                after = Measures(settled, LEVELS)
                for kind, args, change in asked:
                    self.assertEqual(after.measure(kind, args), self.count(kind, args) + change, kind)

    def test_an_unreachable_count_stops_no_farther_off(self):
        # Far more triples merged than nodes lie within a few codes of another's triple.
        look, settled = self.settled([("distinct_triples", (), -20000)])
        self.assert_only_counts_moved(look, settled)
        self.assertLessEqual(Measures(settled, LEVELS).m_distinct_triples(), self.count("distinct_triples"))

    def test_guard_refuses_moves_that_would_change_another_row(self):
        look = look_with(self.directory.name, self.texts, [])
        guard = MoveGuard(look, self.texts)
        values = guard.values
        median = sorted(values[1])[SIZE ** 3 // 2]
        at_median = next(i for i, v in enumerate(values[1]) if v == median and (i, 1) not in guard.held)
        above = min((v, i) for i, v in enumerate(values[0]) if v > 0.5 and (i, 0) not in guard.held)[1]
        inner = node_index(5, 7, 9)
        cases = {
            "bound entry": (0, 0, values[0][0] + 1 / LEVELS),
            "bound value": (node_index(10, 20, 5), 1, values[1][node_index(10, 20, 5)] + 1 / LEVELS),
            "grey axis": (node_index(4, 4, 4), 2, values[2][node_index(4, 4, 4)] + 1 / LEVELS),
            "onto a neighbour's value": (inner, 1, values[1][inner + SIZE]),
            "across a stated quantile": (at_median, 1, median + 1 / LEVELS),
            "across a stated count level": (above, 0, 0.5),
        }
        for name, (i, c, new) in cases.items():
            with self.subTest(name):
                self.assertFalse(guard.allows(i, c, new))


if __name__ == "__main__":
    unittest.main()
