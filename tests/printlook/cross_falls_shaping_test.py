"""Reshaping a line's steps keeps both its ends, whichever kind of step pays for the change.

A line that mostly falls cannot give its few rises what turning its shallowest
falls into rises gains: rescaled, they would turn into falls themselves. Paid
from the falls instead, the line keeps its ends, falls less often and keeps
every rise a rise.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from falls import StepMap, reshaped_line  # noqa: E402

# Exact sums are not kept by floating point: ends agree to far below a code.
END_TOLERANCE = 1e-12

# (line levels, threshold of the step map, which steps pay)
CASES = [
    ([0.5, 0.49, 0.485, 0.47, 0.469, 0.45, 0.452, 0.43, 0.4295, 0.41], -0.0012, True),
    ([0.1, 0.12, 0.119, 0.14, 0.16, 0.158, 0.18, 0.2], -0.0015, False),
]


def steps_of(levels):
    return [b - a for a, b in zip(levels, levels[1:])]


class ReshapedLineTest(unittest.TestCase):
    def test_ends_stay_and_falls_turn_into_rises(self):
        for levels, threshold, from_falls in CASES:
            with self.subTest(levels=levels, from_falls=from_falls):
                line = list(range(len(levels)))
                shaped = reshaped_line(levels, line, StepMap(threshold, 1.0), from_falls)
                self.assertEqual(shaped[0], levels[0])
                self.assertAlmostEqual(shaped[-1], levels[-1], delta=END_TOLERANCE)
                before, after = steps_of(levels), steps_of(shaped)
                self.assertLess(sum(s < 0 for s in after), sum(s < 0 for s in before))
                self.assertTrue(all(a > 0 for b, a in zip(before, after) if b > 0), "a rise turned into a fall")


if __name__ == "__main__":
    unittest.main()
