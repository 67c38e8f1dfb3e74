"""A channel's edge that the look says never falls, on a small made-up field.

R rises along r everywhere but for two dents on the red edge. The look says R
never falls along that edge (`only fall R r nowhere`) and asks for it to be
drawn so (`model edge_rise_R 1`): every dent is bridged, the listed corner keeps
its value, and the lines beside the edge take the change fading with their
distance, so the edge is no ridge. Without the knob the edge stays as it is.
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

WIDTH = 4
CORNER = 0.7
# (node along r, depth) of the dents on the red edge: one in the toe, one high up.
DENTS = {5: 0.06, 24: 0.015}


def field(r, g, b):
    x = r / 32
    dent = DENTS.get(r, 0.0) if (g, b) == (0, 0) else 0.0
    return 0.1 + 0.6 * x * (2 - x) + 0.05 * (g + b) / 32 - dent


def shaped(knobs):
    values = [field(*index_node(i)) for i in range(SIZE ** 3)]
    values[node_index(32, 0, 0)] = CORNER
    lines = ["value 32 0 0 R %.6f" % CORNER, "only fall R r nowhere in g=0..0 b=0..0",
             "model edge_falls_width %d" % WIDTH] + knobs
    with tempfile.TemporaryDirectory() as directory:
        look = written_look(directory, lines)
    return values, with_edge_falls(look, values, 0)


class RisingEdgeTest(unittest.TestCase):
    def test_the_edge_never_falls_and_keeps_its_corner(self):
        _, result = shaped(["model edge_rise_R 1"])
        edge = [result[node_index(r, 0, 0)] for r in range(SIZE)]
        falls = [r for r in range(SIZE - 1) if edge[r + 1] < edge[r]]
        self.assertEqual(falls, [], "first fall from r = %s" % (falls[:1],))
        self.assertEqual(edge[SIZE - 1], CORNER)

    def test_the_change_fades_across_the_edge(self):
        values, result = shaped(["model edge_rise_R 1"])
        dent = node_index(5, 0, 0)
        beside, far = node_index(5, 1, 0), node_index(5, WIDTH, 0)
        self.assertGreater(result[dent] - values[dent], result[beside] - values[beside])
        self.assertGreater(result[beside] - values[beside], 0.0)
        self.assertEqual(result[far], values[far])

    def test_without_the_knob_the_edge_stays(self):
        values, result = shaped([])
        self.assertEqual(result, values)


if __name__ == "__main__":
    unittest.main()
