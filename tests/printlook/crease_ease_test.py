"""The easing of a channel's sharpest creases, on a small made-up field.

The field is a gentle bow with one sharp fold across it (a kink along r = b,
the kind a channel swap leaves) and a floor of zeros in one corner. The fold
must soften by the look's share along each axis that crosses it, the bow's
gentle bends far from the fold must stay exactly, and listed values and zeros
must not move.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import written_look  # noqa: E402
from crease_ease import with_eased_creases  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402

SHARE = 0.05
KNEE = 0.004
WIDTH = 0.002
LISTED = (16, 5, 16)


def field(r, g, b):
    if r + g < 3:
        return 0.0
    x, y, z = r / 32, g / 32, b / 32
    return 0.1 + 0.5 * x + 0.2 * y - 0.1 * (y - 0.5) ** 2 + 0.2 * abs(x - z)


class CreaseEaseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.values = [field(*index_node(i)) for i in range(SIZE ** 3)]
        with tempfile.TemporaryDirectory() as directory:
            look = written_look(directory, ["value %d %d %d R %.6f" % (LISTED + (cls.values[node_index(*LISTED)],)),
                                            "model ease_creases %g" % SHARE, "model ease_creases_knee %g" % KNEE,
                                            "model ease_creases_width %g" % WIDTH])
        cls.eased = with_eased_creases(look, cls.values, 0)

    def test_the_fold_softens_by_the_share_along_each_axis_that_crosses_it(self):
        centre = node_index(16, 16, 16)
        for stride in (SIZE * SIZE, 1):
            with self.subTest(stride=stride):
                before, after = (values[centre + stride] - 2 * values[centre] + values[centre - stride]
                                 for values in (self.values, self.eased))
                # The fold bends the lines along r and along b alike, and its nodes are eased along
                # both while their neighbours off the fold stay: each bend softens by twice the share
                # (to rounding of the sums).
                self.assertAlmostEqual(after, before * (1 - 2 * SHARE), delta=1e-12)

    def test_bends_below_the_knee_far_from_the_fold_stay(self):
        far = [i for i in range(SIZE ** 3) if abs(index_node(i)[0] - index_node(i)[2]) > 2 and sum(index_node(i)[:2]) > 4]
        self.assertEqual([self.eased[i] for i in far], [self.values[i] for i in far])

    def test_listed_values_and_zeros_stay(self):
        kept = [node_index(*LISTED)] + [i for i, value in enumerate(self.values) if value == 0]
        self.assertEqual([self.eased[i] for i in kept], [self.values[i] for i in kept])


if __name__ == "__main__":
    unittest.main()
