"""Columns along the red input made level in the toe and the shoulder.

A made-up field barely answers red where green is low, and ripples a little
along r so that its red output falls there. After the pass the table holds
the stated number of distinct triples; every column of the toe is either as it
was or one triple from the first plane up; the shoulder levels as many columns
over the top two planes as stated; bound values, the falls of red along r and
the absence of runs along b are as they were.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from lookfile import SIZE, node_index  # noqa: E402
from made_up_look import texts_of, written_look  # noqa: E402
from metrics import Measures  # noqa: E402
from red_levels import with_red_levels  # noqa: E402

LEVELS = 65535
TOE_PLANES = 3
# A bound node inside a column that answers red little: the level column must take its triple.
BOUND = (2, 1, 9)


def field(r, g, b):
    """Rising along every input; along r by a few codes a plane where green is low, with a ripple."""
    ripple = 0.0004 * math.sin(1.3 * r + g + 0.7 * b)
    red = 0.2 + 0.004 * g + 0.006 * b + 0.0003 * r * (1 + g) + 0.01 * (r / 32) ** 2 + ripple
    return red, 0.25 + 0.01 * g + 0.002 * b + 0.0002 * r, 0.22 + 0.003 * g + 0.012 * b + 0.0001 * r * (1 + g)


def column(texts, g, b, planes):
    return [tuple(texts[c][node_index(r, g, b)] for c in range(3)) for r in planes]


def level_prefix(triples):
    """How many planes from the first hold the first plane's triple."""
    count = 1
    while count < len(triples) and triples[count] == triples[0]:
        count += 1
    return count


# (repeats the look states beyond the field's own, shoulder columns)
CASES = [(40, 0), (150, 3), (301, 5)]


class RedLevelsTest(unittest.TestCase):
    def test_levels_meet_the_stated_count(self):
        texts = texts_of(field)
        before = Measures(texts, LEVELS)
        bound = tuple(texts[c][node_index(*BOUND)] for c in range(3))
        for repeats, shoulder in CASES:
            stated = before.m_distinct_triples() - repeats
            lines = ["entry %d %d %d %s %s %s" % (BOUND + bound), "target distinct_triples %d" % stated,
                     "target falls R %d" % before.m_falls("R"), "model red_toe_planes %d" % TOE_PLANES,
                     "model red_shoulder_columns %d" % shoulder]
            with self.subTest(repeats=repeats, shoulder=shoulder), tempfile.TemporaryDirectory() as directory:
                look = written_look(directory, lines)
                after = with_red_levels(look, texts)
                measures = Measures(after, LEVELS)
                self.assertEqual(measures.m_distinct_triples(), stated)
                self.assertEqual(measures.m_falls("R"), before.m_falls("R"))
                self.assertEqual(measures.m_own_equal_b_total(), before.m_own_equal_b_total())
                self.assertEqual(column(after, *BOUND[1:], [BOUND[0]])[0], bound)
                self.assert_toe_columns_level(texts, after)
                top = range(SIZE - 2, SIZE)
                levelled = [(g, b) for g in range(SIZE) for b in range(SIZE)
                            if level_prefix(column(after, g, b, top)) == 2]
                self.assertEqual(len(levelled), shoulder)

    def assert_toe_columns_level(self, texts, after):
        planes = range(TOE_PLANES + 1)
        for g in range(SIZE):
            for b in range(SIZE):
                old, new = column(texts, g, b, planes), column(after, g, b, planes)
                # A level column holds one triple from the first plane up; the planes above it are untouched.
                reach = level_prefix(new) if new != old else 1
                self.assertEqual(new[reach:], old[reach:], "first column changed above its level part: %d %d" % (g, b))


if __name__ == "__main__":
    unittest.main()
