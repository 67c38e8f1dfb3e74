"""Values beside a channel's zeros held under the look's top, on a small made-up table.

Green is 0 for g < 4 and climbs steeply from there, so the nodes at g = 4 stand
well above the top beside the zeros. After settling no value beside a zero is
above the top, the rim keeps its order along r (no run of equal values at the
top), the nodes behind the rim come down by less than the rim, while the
listed value behind it, the nodes further off and the zeros stay.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import texts_of, written_look  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from zero_places import place_faults  # noqa: E402
from zero_top import settle_zero_top  # noqa: E402

TOP = 0.011521
LISTED = (20, 5, 5)


def field(r, g, b):
    green = 0.0 if g < 4 else 0.015 + 0.0002 * r + 0.03 * (g - 4)
    return 0.3 + 0.01 * r, green, 0.4


class ZeroTopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.texts = texts_of(field)
        listed = "value %d %d %d G %s" % (LISTED + (cls.texts[1][node_index(*LISTED)],))
        with tempfile.TemporaryDirectory() as directory:
            cls.look = written_look(directory, ["zero_top G %g" % TOP, listed])
        cls.settled = settle_zero_top(cls.look, cls.texts)
        cls.before, cls.after = ([float(t) for t in texts[1]] for texts in (cls.texts, cls.settled))

    def test_no_value_beside_a_zero_is_above_the_top(self):
        faults = place_faults(self.look, [[float(t) for t in column] for column in self.settled])
        self.assertEqual([nodes for nodes in faults.values() if nodes], [])
        self.assertTrue(any(nodes for nodes in place_faults(self.look, [[float(t) for t in column]
                                                                         for column in self.texts]).values()))

    def test_the_rim_keeps_its_order_and_the_nodes_behind_it_come_down_less(self):
        rim = [self.after[node_index(r, 4, 9)] for r in range(SIZE)]
        self.assertTrue(all(a < b for a, b in zip(rim, rim[1:])), rim)
        for r in (0, 16, 32):
            rim_drop, behind_drop = (self.before[node_index(r, g, 9)] - self.after[node_index(r, g, 9)] for g in (4, 5))
            self.assertGreater(rim_drop, behind_drop)
            self.assertGreater(behind_drop, 0)

    def test_zeros_far_nodes_and_listed_values_stay(self):
        for i in range(SIZE ** 3):
            r, g, b = index_node(i)
            if g < 4 or g > 5 or (r, g, b) == LISTED:
                self.assertEqual(self.settled[1][i], self.texts[1][i], (r, g, b))
        self.assertEqual(self.settled[0], self.texts[0])


if __name__ == "__main__":
    unittest.main()
