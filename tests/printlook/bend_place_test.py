"""The largest bend placed where the look says, and measured there.

A made-up red climbs along r with a mild toe; the look places the table's largest second
difference on red along r at r = 6. Shaping bends the field there to a few codes under the
stated size, red still rises along r, and after settling on codes the largest bend of all is
the stated size, at the place and nowhere else. The measure counts a larger bend elsewhere.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from bend_cap import settle_largest_bend  # noqa: E402
from bend_place import with_placed_bend  # noqa: E402
from lookfile import SIZE, STRIDES, index_node, node_index  # noqa: E402
from metrics import Measures  # noqa: E402

SIZE_TEXT = "0.024185"
PLACE = 6


def red(r, g, b):
    return 0.02 + 0.022 * r + 0.0001 * r * r + 0.001 * g + 0.0005 * b


def field(r, g, b):
    return red(r, g, b), 0.3 + 0.01 * g, 0.2 + 0.01 * b


def bends(values):
    """(size, channel-free place (axis, node)) of every second difference of one channel."""
    return [(abs(values[i + s] - 2 * values[i] + values[i - s]), a, index_node(i))
            for i in range(SIZE ** 3) for a, s in enumerate(STRIDES) if 0 < index_node(i)[a] < SIZE - 1]


class BendPlaceTest(unittest.TestCase):
    def setUp(self):
        lines = ["target max_second_diff %s" % SIZE_TEXT, "model cap_bends 1",
                 "target largest_bend_elsewhere R r %d 0" % PLACE, "model placed_bend 1"]
        with tempfile.TemporaryDirectory() as directory:
            self.look = written_look(directory, lines)

    def test_shaping_bends_the_place_a_few_codes_under_the_size(self):
        before = [red(*index_node(i)) for i in range(SIZE ** 3)]
        after = with_placed_bend(self.look, before, 0)
        size, axis, node = max(bends(after))
        self.assertEqual((axis, node[0]), (0, PLACE))
        # Three codes under the size: the cap leaves it be and the settling has a little to go.
        self.assertAlmostEqual(size, float(SIZE_TEXT) - 3 / LEVELS, delta=1e-9)
        for i in range(SIZE ** 3):
            if index_node(i)[0] < SIZE - 1:
                self.assertGreater(after[i + STRIDES[0]], after[i], msg=str(index_node(i)))

    def test_settled_table_bends_most_at_the_place_only(self):
        shaped = with_placed_bend(self.look, [red(*index_node(i)) for i in range(SIZE ** 3)], 0)
        texts = texts_of(lambda r, g, b: (shaped[node_index(r, g, b)],) + field(r, g, b)[1:])
        measures = Measures(settle_largest_bend(self.look, texts), LEVELS)
        self.assertAlmostEqual(measures.m_max_second_diff(), float(SIZE_TEXT), delta=5e-7)
        self.assertEqual(measures.m_largest_bend_elsewhere("R", "r", PLACE), 0)

    def test_a_larger_bend_elsewhere_is_counted(self):
        kinked = texts_of(lambda r, g, b: (red(r, g, b) + (0.03 if (r, g, b) == (9, 4, 4) else 0),)
                          + field(r, g, b)[1:])
        self.assertGreater(Measures(kinked, LEVELS).m_largest_bend_elsewhere("R", "r", PLACE), 0)


if __name__ == "__main__":
    unittest.main()
