"""Where steps and bends lie, on small made-up fields.

A look that says where its largest step or its sharpest bend lies states that
one alone is so large (`target steepest_steps 1`, `target sharpest_bends 1`).
Sizes that round to the same six decimals are the same size; one a unit of the
sixth decimal smaller is not. A look that says a channel falls at every step
off the grey axis along an input states from how many grey nodes it does
(`target falls_off_grey C AXIS 32`).
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, texts_of  # noqa: E402
from metrics import Measures  # noqa: E402


def level_with(lifts):
    """Level channels, red lifted by the given amounts at the given nodes: every other step is 0."""
    def field(r, g, b):
        return (0.3 + lifts.get((r, g, b), 0.0), 0.4, 0.5)
    return field


class LargestPlacesTest(unittest.TestCase):
    def measures(self, lifts):
        return Measures(texts_of(level_with(lifts)), LEVELS)

    def test_steps_as_large_as_the_largest_are_counted(self):
        # A lone lifted node steps up into it and down out of it along each of its three axes.
        cases = [({(5, 5, 5): 0.2}, 6), ({(5, 5, 5): 0.2, (20, 20, 20): 0.2 - 1.0 / LEVELS}, 6),
                 ({(5, 5, 5): 0.2, (20, 20, 20): 0.2}, 12)]
        for lifts, expected in cases:
            with self.subTest(lifts=lifts):
                self.assertEqual(self.measures(lifts).m_steepest_steps(), expected)

    def test_bends_as_sharp_as_the_sharpest_are_counted(self):
        # A lone lifted node bends most where it is the middle of three, once along each axis.
        cases = [({(5, 5, 5): 0.2}, 3), ({(5, 5, 5): 0.2, (20, 20, 20): 0.2}, 6),
                 ({(5, 5, 5): 0.2, (20, 20, 20): 0.2 - 1.0 / LEVELS}, 3)]
        for lifts, expected in cases:
            with self.subTest(lifts=lifts):
                self.assertEqual(self.measures(lifts).m_sharpest_bends(), expected)


    def test_falls_off_grey_are_counted_from_each_grey_node(self):
        # Red is lowered one step along r (or g) from the grey nodes listed, raised from the others.
        cases = [("r", [], 0), ("r", [3, 17, 31], 3), ("g", [0], 1), ("r", list(range(32)), 32)]
        for axis, falling, expected in cases:
            with self.subTest(axis=axis, falling=falling):
                lifts = {tuple(i + (a == axis) for a in "rgb"): -0.1 if i in falling else 0.1 for i in range(32)}
                self.assertEqual(self.measures(lifts).m_falls_off_grey("R", axis), expected)


if __name__ == "__main__":
    unittest.main()
