"""A channel's falls kept to its first step, about the line a look names.

A made-up blue field climbs steeply along b except about one line of blue,
where its toe is nearly flat and ripples, falling at a few later steps.
Afterwards the channel falls only over its first step, as often as stated, the
named line by the stated depth; the bound nodes keep their values and a look
that names no line is left as it is.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from falls import own_lines  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from made_up_look import LEVELS, written_look  # noqa: E402
from toe_fall import with_toe_fall  # noqa: E402

BLUE = 2
DEPTH = 0.000793
BOUND = (0, 32, 0)


def flat_toed_blue(node, centre):
    """A blue whose slope along b nearly vanishes about centre (r, g), where it ripples."""
    r, g, b = index_node(node)
    near = math.exp(-((r - centre[0]) ** 2 + (g - centre[1]) ** 2) / 20)
    ripple = 0.0008 * near * math.sin(1.7 * b) if b else 0.0
    return 0.2 + 0.01 * g + 0.004 * r + (0.012 * (1 - near) + 0.0003) * b - ripple


def look_with(directory, centre, stated, named=True):
    lines = ["value %d %d %d B %.6f" % (BOUND + (flat_toed_blue(node_index(*BOUND), centre),)),
             "target falls B %d" % stated, "target largest_fall B %.6f" % DEPTH]
    if named:
        lines += ["model toe_fall_B_r %d" % centre[0], "model toe_fall_B_g %d" % centre[1]]
    return written_look(directory, lines)


def falls_on_codes(values):
    """(line, node) of every fall along b, measured on codes as the table holds them."""
    codes = [round(v * LEVELS) for v in values]
    return [(line[0], k) for line in own_lines(BLUE) for k, (a, b) in enumerate(zip(line, line[1:]))
            if codes[b] < codes[a]]


# (the named line's (r, g), the stated count of falls: lines as far from it fall together)
CASES = [((0, 32), 4), ((0, 32), 8), ((2, 30), 5)]


class ToeFallTest(unittest.TestCase):
    def test_falls_only_over_the_first_step(self):
        for centre, stated in CASES:
            with self.subTest(centre=centre, stated=stated), tempfile.TemporaryDirectory() as directory:
                look = look_with(directory, centre, stated)
                raw = [float(look.fixed.get((i, BLUE), flat_toed_blue(i, centre))) for i in range(SIZE ** 3)]
                # The field must fall past its first step, or nothing is tried.
                self.assertTrue(any(k > 0 for _, k in falls_on_codes(raw)))
                shaped = with_toe_fall(look, raw, BLUE)
                falls = falls_on_codes(shaped)
                self.assertEqual([fall for fall in falls if fall[1] > 0], [], "fall past the first step")
                self.assertEqual(len(falls), stated)
                first, second = (node_index(*centre, b) for b in (0, 1))
                if (first, BLUE) not in look.fixed:
                    self.assertAlmostEqual(shaped[first] - shaped[second], DEPTH, places=9)
                self.assertEqual([shaped[i] for (i, _) in look.fixed], [raw[i] for (i, _) in look.fixed])

    def test_look_naming_no_line_is_left_alone(self):
        with tempfile.TemporaryDirectory() as directory:
            look = look_with(directory, (0, 32), 5, named=False)
            raw = [flat_toed_blue(i, (0, 32)) for i in range(SIZE ** 3)]
            self.assertEqual(with_toe_fall(look, raw, BLUE), raw)


if __name__ == "__main__":
    unittest.main()
