"""Slice ends held at their stated node alone, on a small made-up look.

A made-up field reaches each slice end at two nodes; the stated end then
measures as not met, and the settling pass moves the tie inward by a code or
two, paired with a code back elsewhere, so the mean stays.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from codes import code_of  # noqa: E402
from lone_extremes import LONGEST_TIE_MOVE, settle_lone_extremes  # noqa: E402
from lookfile import index_node, node_index  # noqa: E402
from metrics import Measures  # noqa: E402

from distinct_settling_test import field  # noqa: E402
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402

SLICE = 16
# (target kind, the stated node, the nodes tied with it): R waves along g with two equal
# crests and three equal troughs in each slice, and climbs along b and, ever more gently, along r.
CASES = [("slice_max_at", (SLICE, 8, 32), [(SLICE, 24, 32)]),
         ("slice_min_at", (SLICE, 0, 0), [(SLICE, 16, 0), (SLICE, 32, 0)])]


def waved(r, g, b):
    wave = 0.05 * math.cos(math.pi * (g - 8) / 8)
    return (0.1 + 0.6 * r / 32 * (1 - 0.3 * r / 32) + wave + 0.05 * b / 32,) + field(r, g, b)[1:]


class LoneExtremesTest(unittest.TestCase):
    def check(self, kind, stated, ties):
        texts = texts_of(waved)
        end = node_index(*stated)
        for tie in ties:
            self.assertEqual(texts[0][end], texts[0][node_index(*tie)], "the made-up field ties its ends")
        target = "target %s R r %d %d %d %d %s" % ((kind, SLICE) + stated + (texts[0][end],))
        with tempfile.TemporaryDirectory() as directory:
            look = written_look(directory, ["value %d %d %d R %s" % (index_node(end) + (texts[0][end],)),
                                            "model lone_extremes 1", "target mean R %.6f" % self.mean(texts),
                                            target])
            args = tuple(target.split()[2:-1])
            before = Measures(texts, LEVELS)
            self.assertNotEqual(before.measure(kind, args), float(texts[0][end]), "the tie is not measured")
            settled = settle_lone_extremes(look, texts)
        after = Measures(settled, LEVELS)
        self.assertEqual(after.measure(kind, args), float(texts[0][end]))
        self.assertEqual("%.6f" % after.m_mean("R"), "%.6f" % before.m_mean("R"))
        moves = [abs(code_of(a, LEVELS) - code_of(b, LEVELS)) for a, b in zip(texts[0], settled[0])]
        moved = {index_node(i) for i, move in enumerate(moves) if move}
        self.assertTrue(moved >= set(ties), "every tie moved off")
        self.assertLessEqual(len(moved), 2 * len(ties), "each tie and its balance, nothing else")
        self.assertLessEqual(max(moves), LONGEST_TIE_MOVE)

    @staticmethod
    def mean(texts):
        return sum(float(t) for t in texts[0]) / len(texts[0])

    def test_a_tied_slice_end_is_held_at_its_node_alone(self):
        for kind, stated, ties in CASES:
            with self.subTest(kind=kind):
                self.check(kind, stated, ties)


if __name__ == "__main__":
    unittest.main()
