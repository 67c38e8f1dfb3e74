"""A channel's order along its own input settled to the look's word, and a grey step's dent.

A made-up table whose red rises along r everywhere but for a few stray falls and
level pairs is settled: afterwards red falls only at the listed steps, each by
exactly its stated six-decimal depth, and no two non-zero neighbours along r are level, while a bound node never moves.
Of two listed falls in a row, settling the second leaves the first exact.
A blue that rises with r off the grey axis is dented until each step off grey
lowers it, by a few codes and smoothly.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from made_up_look import texts_of, written_look  # noqa: E402
from grey_order import with_grey_step_order  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from metrics import Measures  # noqa: E402
from own_order import settle_listed_falls, settle_own_level_pairs  # noqa: E402

LISTED = {(31, 0, 6): "0.000031", (31, 1, 6): "0.000076", (5, 9, 9): "0.000152"}
BOUND = (20, 4, 4)


def red_with_strays(r, g, b):
    """Red rises along r; a few lines fall or stay level where the look says they must not."""
    red = 0.1 + 0.02 * r + 0.001 * g + 0.0005 * b
    if (g, b) == (3, 3) and r == 12:
        red -= 0.03
    if (g, b) == (4, 4) and r == 21:
        red = 0.1 + 0.02 * 20 + 0.001 * 4 + 0.0005 * 4
    return red, 0.5, 0.5


def look_lines():
    steps = " ".join("%d,%d,%d" % node for node in LISTED)
    return (["target falls_outside R %s 0" % steps, "target own_equal_nonzero R 0", "model listed_falls_R 1",
             "value %d %d %d R %.6f" % (BOUND + (red_with_strays(*BOUND)[0],))]
            + ["target fall_at R %d %d %d %s" % (node + (depth,)) for node, depth in LISTED.items()])


class OwnOrderTest(unittest.TestCase):
    def test_red_falls_only_at_the_listed_steps_by_their_depths(self):
        with tempfile.TemporaryDirectory() as directory:
            look = written_look(directory, look_lines())
            texts = texts_of(red_with_strays)
            before = Measures(texts, look.levels)
            self.assertGreater(before.m_falls_outside("R", *("%d,%d,%d" % n for n in LISTED)), 0)
            self.assertGreater(before.m_own_equal_nonzero("R"), 0)
            settled = settle_own_level_pairs(look, settle_listed_falls(look, texts))
        after = Measures(settled, look.levels)
        self.assertEqual(after.m_falls_outside("R", *("%d,%d,%d" % n for n in LISTED)), 0)
        self.assertEqual(after.m_own_equal_nonzero("R"), 0)
        for node, depth in LISTED.items():
            self.assertAlmostEqual(after.m_fall_at("R", *node), float(depth), delta=5e-7, msg=str(node))
        self.assertEqual(settled[0][node_index(*BOUND)], texts[0][node_index(*BOUND)])

    def test_a_second_listed_fall_in_a_row_keeps_the_first_exact(self):
        # The second fall's depth is met only with the shared node a code away, which would
        # take the first fall a code off its depth.
        line = {3: "0.230667", 4: "0.227921", 5: "0.227600"}
        with tempfile.TemporaryDirectory() as directory:
            look = written_look(directory, ["levels 65536", "model listed_falls_B 1",
                                            "target fall_at B 0 31 3 0.002746", "target fall_at B 0 31 4 0.000213"])
        texts = texts_of(lambda r, g, b: (0.5, 0.5, 0.1 + 0.02 * b))
        for b, text in line.items():
            texts[2][node_index(0, 31, b)] = text
        settled = Measures(settle_listed_falls(look, texts), look.levels)
        self.assertAlmostEqual(settled.m_fall_at("B", 0, 31, 3), 0.002746, delta=5e-7)

    def test_a_step_off_grey_lowers_blue_smoothly(self):
        with tempfile.TemporaryDirectory() as directory:
            look = written_look(directory, ["model grey_step_lowers_B_r 0.0003"])
        blue = [0.1 + 0.02 * (r + g + b) / 3 + 0.001 * r for r, g, b in map(index_node, range(SIZE ** 3))]
        dented = with_grey_step_order(look, blue, 2)
        steps_up = [i for i in range(SIZE - 1) if dented[node_index(i + 1, i, i)] >= dented[node_index(i, i, i)]]
        self.assertEqual(steps_up, [])
        # The dent is a few times the shortfall (0.0003 below a 0.0047 rise), never a jump.
        self.assertLess(max(abs(x - y) for x, y in zip(dented, blue)), 0.02)


if __name__ == "__main__":
    unittest.main()
