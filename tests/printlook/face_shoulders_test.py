"""Listed falls on a face reached by a smooth shoulder.

A made-up blue climbs steeply along b everywhere; the look lists falls at the foot of
three lines on the r = 0 face. After shaping, each listed step falls by its depth,
every other step along b still rises, each line meets its old values again, a bound
node stays, and no second difference along any axis comes near the spike a dent of
the listed steps alone would leave.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from made_up_look import written_look  # noqa: E402
from lookfile import SIZE, STRIDES, index_node, node_index  # noqa: E402
from own_order import with_listed_dents  # noqa: E402

LISTED = {(0, 30, 3): 0.002014, (0, 31, 3): 0.002747, (0, 32, 3): 0.004119, (0, 32, 4): 0.000367}
BOUND = (0, 32, 0)
# The steps of the made-up blue bend by at most 0.003; a dent of a 0.04 rise into a fall
# would bend by more than 0.04, the shoulder spreads it to well under that.
GENTLE_BEND = 0.025


def blue(r, g, b):
    return 0.1 + 0.04 * b - 0.0006 * b * b + 0.002 * g + 0.001 * r


def bends(values):
    return [abs(values[i + s] - 2 * values[i] + values[i - s])
            for i in range(SIZE ** 3) for a, s in enumerate(STRIDES) if 0 < index_node(i)[a] < SIZE - 1]


class FaceShouldersTest(unittest.TestCase):
    def setUp(self):
        lines = ["model listed_falls_B 1", "model listed_fall_shoulders_B 1",
                 "value %d %d %d B %.6f" % (BOUND + (blue(*BOUND),))]
        lines += ["target fall_at B %d %d %d %.6f" % (node + (depth,)) for node, depth in LISTED.items()]
        with tempfile.TemporaryDirectory() as directory:
            self.look = written_look(directory, lines)
        self.before = [blue(*index_node(i)) for i in range(SIZE ** 3)]
        self.after = with_listed_dents(self.look, self.before, 2)

    def test_listed_steps_fall_by_their_depths_and_the_others_rise(self):
        for i in range(SIZE ** 3):
            node = index_node(i)
            if node[2] == SIZE - 1:
                continue
            step = self.after[i + 1] - self.after[i]
            if node in LISTED:
                self.assertAlmostEqual(step, -LISTED[node], delta=1e-9, msg=str(node))
            else:
                self.assertGreater(step, 0, msg=str(node))

    def test_lines_keep_their_ends_and_the_bound_node(self):
        self.assertEqual(self.after[node_index(*BOUND)], self.before[node_index(*BOUND)])
        for g in (30, 31, 32):
            for b in (0, SIZE - 1):
                self.assertEqual(self.after[node_index(0, g, b)], self.before[node_index(0, g, b)])

    def test_the_shoulder_bends_gently(self):
        self.assertLess(max(bends(self.after)), GENTLE_BEND)
        self.assertGreater(max(abs(x - y) for x, y in zip(self.after, self.before)), 0.01)


if __name__ == "__main__":
    unittest.main()
