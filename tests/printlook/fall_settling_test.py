"""The settling of a channel's count of falls along its own axis, on a small made-up look.

Red rises along r with a ripple, so that it falls now and then by a few codes to
a few hundred. A count a little off is settled by default; a count a few dozen
off only where the look allows that many moves (`model fall_moves N`). A fall
into a value just below the black level is levelled only where the look states
no count of values below it.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from codes import code_of  # noqa: E402
from counts import LONGEST_MOVE, MOST_MOVES, settle_counts  # noqa: E402
from metrics import Measures  # noqa: E402


def field(r, g, b):
    return (0.1 + 0.015 * r + 0.003 * g + 0.012 * math.sin(2.3 * r + 0.7 * b + 0.3 * g),
            0.05 + 0.02 * g, 0.08 + 0.02 * b)


class FallSettlingTest(unittest.TestCase):
    def test_falls_settled_as_far_as_the_look_allows(self):
        texts = texts_of(field)
        falls = Measures(texts, LEVELS).m_falls("R")
        few, dozens = MOST_MOVES // 2, 2 * MOST_MOVES
        cases = [
            # (fewer falls asked, knobs, whether the count is met)
            (few, [], True),
            (dozens, [], False),
            (dozens, ["model fall_moves %d" % (3 * MOST_MOVES)], True),
        ]
        with tempfile.TemporaryDirectory() as directory:
            for fewer, knobs, met in cases:
                with self.subTest(fewer=fewer, knobs=knobs):
                    look = written_look(directory, knobs + ["target falls R %d" % (falls - fewer)])
                    settled = settle_counts(look, [list(column) for column in texts])
                    self.assertEqual(Measures(settled, LEVELS).m_falls("R") == falls - fewer, met)
                    if not met:
                        self.assertEqual(settled, texts)
                    moved = [abs(code_of(a, LEVELS) - code_of(b, LEVELS)) for a, b in zip(settled[0], texts[0])]
                    self.assertLessEqual(max(moved), LONGEST_MOVE)
                    self.assertEqual(settled[1:], texts[1:])

    def test_levelling_keeps_the_count_below_black_when_stated(self):
        black = field(0, 0, 0)[0]

        def dipped(r, g, b):
            # One code under black just after it: the shallowest fall of the field.
            return (black - 1 / LEVELS,) + field(r, g, b)[1:] if (r, g, b) == (1, 0, 0) else field(r, g, b)

        texts = texts_of(dipped)
        measures = Measures(texts, LEVELS)
        falls, below = measures.m_falls("R"), measures.m_below_floor("R")
        with tempfile.TemporaryDirectory() as directory:
            for stated_below, kept_below in (([], below - 1), (["target below_floor R %d" % below], below)):
                with self.subTest(stated_below=stated_below):
                    look = written_look(directory, ["target falls R %d" % (falls - 1)] + stated_below)
                    settled = Measures(settle_counts(look, [list(column) for column in texts]), LEVELS)
                    self.assertEqual(settled.m_falls("R"), falls - 1)
                    self.assertEqual(settled.m_below_floor("R"), kept_below)


if __name__ == "__main__":
    unittest.main()
