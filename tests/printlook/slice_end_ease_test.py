"""A slice's free values eased inside its stated ends, on a made-up field.

R's slice r = 16 states its greatest value at a listed node, and a free node
of the slice lies above it, as a field bowed after its slices were stretched
leaves it. With the knob every free value of the slice within the width of an
end, or past it, comes out inside it on codes, even one far past it, in the
order it had; the listed node keeps the end, values further inside and the
other slices stay as they were. Without the knob nothing moves.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, written_look  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from slice_ends import with_eased_slice_ends  # noqa: E402

LEVEL = 16
TOP, BOTTOM = 0.75, 0.40
WIDTH = 0.002
TOP_NODE = (LEVEL, 31, 32)
BOTTOM_NODE = (LEVEL, 2, 20)
# A free node the field leaves many widths past the top.
FAR_NODE = (LEVEL, 32, 31)


def field(r, g, b):
    # R rises with g and b across each slice, from just under BOTTOM to just over TOP at r = 16.
    return BOTTOM - 0.0005 + (TOP - BOTTOM + 0.001) * (g + b) / (2 * (SIZE - 1)) + 0.001 * (r - LEVEL)


def eased(knobs):
    values = [field(*index_node(i)) for i in range(SIZE ** 3)]
    values[node_index(*TOP_NODE)] = TOP
    values[node_index(*BOTTOM_NODE)] = BOTTOM
    values[node_index(*FAR_NODE)] = TOP + 10 * WIDTH
    lines = ["value %d %d %d R %.6f" % (TOP_NODE + (TOP,)), "value %d %d %d R %.6f" % (BOTTOM_NODE + (BOTTOM,)),
             "target slice_max R r %d %.6f" % (LEVEL, TOP), "target slice_min R r %d %.6f" % (LEVEL, BOTTOM)]
    with tempfile.TemporaryDirectory() as directory:
        look = written_look(directory, lines + knobs)
    return values, with_eased_slice_ends(look, values, 0)


class SliceEndEaseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.values, cls.result = eased(["model slice_end_ease_R %g" % WIDTH])

    def slice_pairs(self, level):
        return [(self.values[i], self.result[i]) for i in range(SIZE ** 3) if index_node(i)[0] == level]

    def test_free_values_past_an_end_come_inside_it_on_codes(self):
        # (node, the end's code, which side of it the slice lies on)
        for node, end, side in (((LEVEL, 32, 32), TOP, -1), (FAR_NODE, TOP, -1), ((LEVEL, 0, 0), BOTTOM, 1)):
            with self.subTest(node=node):
                before, after = self.values[node_index(*node)], self.result[node_index(*node)]
                self.assertGreater((end - before) * side * LEVELS, 0)
                self.assertGreaterEqual((round(after * LEVELS) - round(end * LEVELS)) * side, 1, after)

    def test_the_listed_nodes_keep_the_ends(self):
        self.assertEqual(self.result[node_index(*TOP_NODE)], TOP)
        self.assertEqual(self.result[node_index(*BOTTOM_NODE)], BOTTOM)

    def test_the_slice_keeps_its_order(self):
        free = [pair for pair in self.slice_pairs(LEVEL) if pair[0] not in (TOP, BOTTOM)]
        self.assertEqual(sorted(free), sorted(free, key=lambda pair: pair[1]))

    def test_values_further_inside_than_the_width_stay(self):
        inner = [(v, e) for v, e in self.slice_pairs(LEVEL) if BOTTOM + WIDTH <= v <= TOP - WIDTH]
        self.assertTrue(inner)
        self.assertTrue(all(v == e for v, e in inner))

    def test_other_slices_stay(self):
        for level in (LEVEL - 1, LEVEL + 1):
            with self.subTest(level=level):
                self.assertTrue(all(v == e for v, e in self.slice_pairs(level)))

    def test_without_the_knob_nothing_moves(self):
        values, result = eased([])
        self.assertEqual(result, values)


if __name__ == "__main__":
    unittest.main()
