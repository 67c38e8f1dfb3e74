"""The late pull of barely gaining colours, on a made-up field.

Every colour of the field gains chroma by a factor that falls smoothly from
well above one near the grey axis to well under one far from it, so a band of
colours gains barely. The pull lowers the count of gaining colours, moves no
colour far from that band, keeps each colour's order of channels, and leaves
every value where a move would reach or pass one of its channel's stated levels.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import written_look  # noqa: E402
from chroma_pull import RATIO_START  # noqa: E402
from colour_places_test import columns_of, gains  # noqa: E402
from gain_pull import stated_levels, with_gain_pull  # noqa: E402
from hue import order_of  # noqa: E402
from lookfile import SIZE, index_node  # noqa: E402

STRENGTH = 0.05
# A stated level of R that the field's values reach on both sides.
R_LEVEL = 0.45


def field(r, g, b):
    """A grey of the mean input with each input's offset from it scaled by a gain that is 1.5
    at the grey axis and falls towards 0.6 with the input's chroma."""
    mean = (r + g + b) / 3 / (SIZE - 1)
    spread = (max(r, g, b) - min(r, g, b)) / (SIZE - 1)
    gain = 0.6 + 0.9 * math.exp(-6 * spread)
    return tuple(0.2 + 0.5 * mean + gain * (c / (SIZE - 1) - mean) for c in (r, g, b))


class GainPullTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.columns = columns_of(field)

    def tearDown(self):
        self.directory.cleanup()

    def pulled(self, lines):
        look = written_look(self.directory.name, lines)
        return look, with_gain_pull(look, self.columns, {})

    def test_fewer_colours_gain_and_only_the_barely_gaining_move(self):
        _, pulled = self.pulled(["model late_pull_chroma_gain %g" % STRENGTH])
        before, after = gains(self.columns), gains(pulled)
        self.assertLess(sum(g > 1 for g in after.values()), sum(g > 1 for g in before.values()))
        for i, gain in before.items():
            colour = [column[i] for column in self.columns]
            moved = [column[i] for column in pulled]
            if gain < RATIO_START:
                self.assertEqual(moved, colour, index_node(i))
            self.assertEqual(order_of(moved), order_of(colour), index_node(i))

    def test_no_value_reaches_a_stated_level_it_did_not_hold(self):
        look, pulled = self.pulled(["model late_pull_chroma_gain %g" % STRENGTH,
                                    "target count_below R %g 1000" % R_LEVEL])
        self.assertEqual(stated_levels(look, 0), {R_LEVEL})
        crossed = [index_node(i) for i, (old, new) in enumerate(zip(self.columns[0], pulled[0]))
                   if (old - R_LEVEL) * (new - R_LEVEL) < 0]
        self.assertEqual(crossed, [])
        # Some colours are pulled in G and B while R stays on its side of the level.
        held_back = [i for i in range(SIZE ** 3)
                     if pulled[0][i] == self.columns[0][i] and pulled[1][i] != self.columns[1][i]]
        self.assertGreater(len(held_back), 0)

    def test_a_look_without_the_pull_is_left_alone(self):
        _, pulled = self.pulled([])
        self.assertIs(pulled, self.columns)


if __name__ == "__main__":
    unittest.main()
