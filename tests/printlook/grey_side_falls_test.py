"""Falls off the grey axis counted, and blue dented where it should fall off it along r,
on small made-up fields.

A channel lowered (or raised) by a step from each listed grey node along an input
falls (or rises) from just those nodes (`target falls_off_grey C AXIS COUNT`).

Blue leans down along r everywhere but near white, where the lean turns and
the steps from (i, i, i) to (i + 1, i, i) rise for i = 28 to 31. With
`target falls_off_grey B r 32` every such step falls afterwards; the listed grey
nodes stay, no node comes down by more than the largest rise it mends (and its
margin), and nodes out of the dents' reach stay.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from grey_side_falls import MARGIN_CODES, REACH, with_falls_off_grey  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from metrics import Measures  # noqa: E402

BLUE = 2
TURN = 28


def blue(r, g, b):
    """Leans down along r by 0.002 a step, and up by 0.001 a step past r = TURN."""
    lean = -0.002 * r + 0.003 * max(r - TURN, 0)
    return 0.2 + 0.015 * b + 0.002 * g + lean


def grey_steps(values):
    return [values[node_index(i + 1, i, i)] - values[node_index(i, i, i)] for i in range(SIZE - 1)]


class GreySideFallsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.values = [blue(*index_node(i)) for i in range(SIZE ** 3)]
        listed = ["value %d %d %d B %.6f" % (i, i, i, cls.values[node_index(i, i, i)]) for i in range(SIZE)]
        with tempfile.TemporaryDirectory() as directory:
            look = written_look(directory, listed + ["target falls_off_grey B r %d" % (SIZE - 1)])
        cls.dented = with_falls_off_grey(look, cls.values, BLUE)

    def test_every_step_off_the_grey_axis_along_r_falls(self):
        self.assertTrue(any(step >= 0 for step in grey_steps(self.values)))
        self.assertTrue(all(step < 0 for step in grey_steps(self.dented)), grey_steps(self.dented))

    def test_grey_nodes_stay_and_the_dents_are_shallow_and_local(self):
        deepest = max(grey_steps(self.values)) + MARGIN_CODES / LEVELS
        for i in range(SIZE ** 3):
            r, g, b = index_node(i)
            change = self.values[i] - self.dented[i]
            if r == g == b or r < TURN - REACH:
                self.assertEqual(change, 0.0, (r, g, b))
            self.assertLessEqual(change, deepest + 1e-12, (r, g, b))


class FallsOffGreyCountTest(unittest.TestCase):
    def test_falls_are_counted_from_each_grey_node(self):
        cases = [("r", [], 0), ("r", [3, 17, 31], 3), ("g", [0], 1), ("r", list(range(32)), 32)]
        for axis, falling, expected in cases:
            with self.subTest(axis=axis, falling=falling):
                lifts = {tuple(i + (a == axis) for a in "rgb"): -0.1 if i in falling else 0.1 for i in range(32)}

                def field(r, g, b, lifts=lifts):
                    return 0.3 + lifts.get((r, g, b), 0.0), 0.4, 0.5
                self.assertEqual(Measures(texts_of(field), LEVELS).m_falls_off_grey("R", axis), expected)


if __name__ == "__main__":
    unittest.main()
