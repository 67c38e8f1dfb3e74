"""The stated longest run along b, eased into its neighbourhood.

A made-up field rises smoothly along every input. After the blue runs pass the
table holds the stated repeats along b, the stated run is the one longest run
and starts where stated, a bound node beside it keeps its value, and the
table bends no more sharply than the plain runs (without a stated longest
run) leave it: the longer run's end and its neighbours are eased, not creased.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from blue_runs import with_blue_runs  # noqa: E402
from lookfile import node_index  # noqa: E402
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from metrics import Measures  # noqa: E402

REPEATS = 300
FIRST_PLANE = 28


def field(r, g, b):
    """Rising along every input, along b faster where green is high."""
    return (0.3 + 0.012 * r + 0.002 * g + 0.001 * b,
            0.25 + 0.004 * r + 0.01 * g + 0.003 * b,
            0.2 + 0.003 * r + 0.002 * g + (0.008 + 0.0002 * g) * b + 0.0001 * b * b)


# (red, green, entries of the stated longest run, a bound node on a neighbouring line past the easing)
CASES = [(31, 24, 11, (32, 24, 20)), (29, 16, 9, (29, 17, 19))]


def runs_look(directory, lines):
    return written_look(directory, ["model blue_runs_from %d" % FIRST_PLANE,
                                    "target own_equal_b_total %d" % REPEATS] + lines)


class RunEaseTest(unittest.TestCase):
    def test_longest_run_stands_where_stated_and_eased(self):
        texts = texts_of(field)
        with tempfile.TemporaryDirectory() as directory:
            plain = Measures(with_blue_runs(runs_look(directory, []), texts), LEVELS)
        for r, g, entries, bound in CASES:
            triple = tuple(texts[c][node_index(*bound)] for c in range(3))
            lines = ["target longest_run_b %d %d 0 %d" % (r, g, entries), "model run_ease_reach 3",
                     "entry %d %d %d %s %s %s" % (bound + triple)]
            with self.subTest(place=(r, g)), tempfile.TemporaryDirectory() as directory:
                after = with_blue_runs(runs_look(directory, lines), texts)
                measures = Measures(after, LEVELS)
                self.assertEqual(measures.m_own_equal_b_total(), REPEATS)
                self.assertEqual(measures.m_longest_run_b(r, g, 0), entries)
                self.assertEqual(tuple(after[c][node_index(*bound)] for c in range(3)), triple)
                self.assertLessEqual(measures.m_max_second_diff(), plain.m_max_second_diff())

    def test_a_run_elsewhere_is_not_the_stated_one(self):
        texts = texts_of(field)
        with tempfile.TemporaryDirectory() as directory:
            measures = Measures(with_blue_runs(runs_look(directory, []), texts), LEVELS)
        # The plain runs' longest lines are many and none starts at this red plane's first green.
        self.assertEqual(measures.m_longest_run_b(FIRST_PLANE, 0, 0), 0)


if __name__ == "__main__":
    unittest.main()
