"""A channel's stated fall along its primary's edge, on a small made-up field.

R rises along r everywhere, with a dent in its toe on the red edge (a fall the
look does not state). The look states that R falls along the red edge only in
given steps; the edge must fall at every one of them and nowhere else, the red
corner must keep its listed value, and the lines beside the edge must take the
change fading with their distance from it, so the edge is no ridge.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import written_look  # noqa: E402
from edge_falls import with_edge_falls  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from places import offending_nodes  # noqa: E402

WIDTH = 4
CORNER = 0.7
TOE_DENT = (5, 0.02)


def field(r, g, b):
    x = r / 32
    dent = TOE_DENT[1] if (r, g, b) == (TOE_DENT[0], 0, 0) else 0.0
    return 0.1 + 0.6 * x * (2 - x) + 0.05 * (g + b) / 32 - dent


def edge(values, r):
    return values[node_index(r, 0, 0)]


# (the `only` statement's range of step starts, knobs, whether the fall ends before the corner)
CASES = [
    ((28, 31), ["model edge_fall_top_R 0.72"], False),
    ((24, 27), ["model edge_fall_low_R 0.64"], True),
]


def shaped(span, knobs):
    values = [field(*index_node(i)) for i in range(SIZE ** 3)]
    values[node_index(32, 0, 0)] = CORNER
    place = "only fall R r r=%d..%d in g=0..0 b=0..0" % span
    with tempfile.TemporaryDirectory() as directory:
        look = written_look(directory, ["value 32 0 0 R %.6f" % CORNER, place, "model edge_falls_width %d" % WIDTH]
                            + knobs)
    return look, values, with_edge_falls(look, values, 0)


class EdgeFallsTest(unittest.TestCase):
    def test_the_edge_falls_at_every_stated_step_and_nowhere_else(self):
        for span, knobs, _ in CASES:
            with self.subTest(span=span):
                look, _, result = shaped(span, knobs)
                columns = [result, result, result]
                self.assertEqual(offending_nodes(look.places[0], columns), [])
                falling = [r for r in range(SIZE - 1) if edge(result, r + 1) < edge(result, r)]
                self.assertEqual(falling, list(range(span[0], span[1] + 1)))

    def test_the_corner_keeps_its_listed_value_and_a_fall_ending_early_climbs_onto_it(self):
        for span, knobs, ends_early in CASES:
            with self.subTest(span=span):
                _, _, result = shaped(span, knobs)
                self.assertEqual(edge(result, 32), CORNER)
                low = edge(result, span[1] + 1)
                self.assertEqual(low < CORNER, ends_early)

    def test_the_lines_beside_the_edge_take_its_change_fading_to_nothing(self):
        span, knobs, _ = CASES[0]
        _, values, result = shaped(span, knobs)
        r = span[0] + 2
        change = [result[node_index(r, g, 0)] - values[node_index(r, g, 0)] for g in range(SIZE)]
        self.assertNotEqual(change[0], 0)
        # Each step away from the edge takes less of its change, and none at the width or beyond.
        self.assertTrue(all(abs(a) > abs(b) for a, b in zip(change[:WIDTH], change[1:WIDTH])))
        self.assertEqual(change[WIDTH:], [0.0] * (SIZE - WIDTH))


if __name__ == "__main__":
    unittest.main()
