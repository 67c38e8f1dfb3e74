"""A channel's own-axis shaping brought in with the distance from the grey axis.

Two made-up fields stand for a channel before and after its falls were shaped.
Blended off the grey axis, the result must keep the unshaped values along the
axis, take the shaped ones in full from the remaps' reach out, and keep every
bound node at its value.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
import made_up_look  # noqa: E402,F401
from falls import shaped_off_grey  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from remap import GREY_REACH  # noqa: E402

GREEN = 1
BOUND = (node_index(20, 20, 20), node_index(12, 30, 4))


def unshaped(r, g, b):
    return 0.05 + 0.02 * g + 0.002 * r


def shaped(r, g, b):
    return unshaped(r, g, b) - 0.01 * (g / 32) * (1 - g / 32)


class FallsOffGreyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        nodes = [index_node(i) for i in range(SIZE ** 3)]
        cls.column = [unshaped(*node) for node in nodes]
        cls.shaped = [shaped(*node) for node in nodes]
        anchors = {(node, GREEN): cls.column[node] + 0.001 for node in BOUND}
        cls.blended = shaped_off_grey(GREEN, cls.column, cls.shaped, anchors)
        cls.anchors = anchors

    def test_the_grey_axis_keeps_the_unshaped_values(self):
        # Only bound grey nodes pull their neighbours; these lie beyond the pull's reach.
        for i in (2, 7, 30):
            with self.subTest(i=i):
                node = node_index(i, i, i)
                self.assertAlmostEqual(self.blended[node], self.column[node], delta=1e-12)

    def test_far_from_the_axis_the_shaping_holds_in_full(self):
        for node in (node_index(0, 31, 0), node_index(31, 0, 16)):
            with self.subTest(node=index_node(node)):
                self.assertGreater(max(abs(c - sum(index_node(node)) / 3) for c in index_node(node)), GREY_REACH)
                self.assertAlmostEqual(self.blended[node], self.shaped[node], delta=1e-12)

    def test_bound_nodes_keep_their_values(self):
        for (node, _), value in self.anchors.items():
            with self.subTest(node=index_node(node)):
                self.assertAlmostEqual(self.blended[node], value, delta=1e-12)


if __name__ == "__main__":
    unittest.main()
