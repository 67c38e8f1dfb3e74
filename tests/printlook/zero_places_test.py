"""A channel's zeros kept to the region its look states, by the shaped field and by settling.

A made-up red field crosses zero over a wedge reaching well outside the stated
box, and towards the blue face it rises again. Shaped, the stated count of its
lowest values lies in the box, in runs from r = 0 that reach b = 32, and the
rest stay clear of the cut-off. A finished table with a few zeros out of place
(outside the box, a run cut short) is settled back: no place is broken, the
count of zeros is kept, only small values join the zeros, and a zero that
leaves rises no higher than its neighbours. Where two channels' zeros overlap
in a few more or fewer nodes than stated, the second channel's zeros move in
or out of the joint box until the count is met, its own count kept.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from codes import code_of, code_text  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from zero_places import neighbours, place_faults  # noqa: E402
from zero_regions import with_zero_regions  # noqa: E402
from zero_settle import LONGEST_JOIN, settle_zero_places  # noqa: E402

STATED = 400
REGION = "zero_region R 0 5 0 32 18 32 r=0 b=32"


def red(r, g, b):
    """Falls with b into a wedge of negatives wider than the box, rising again near the blue face."""
    return 0.012 * r - 0.004 * b + 0.03 + 0.0004 * (b - 20) ** 2 * (b > 20) + 0.002 * math.sin(g / 5)


def red_cut_off(r, g, b):
    """Red 0 in runs from r = 0 out to the blue face, inside the stated box."""
    return max(0.0, 0.003 * (r - 1) + 0.0006 * (22 - b)), 0.5, 0.5


def overlapping_red_green(r, g, b):
    """Red and green cut off towards the blue face, overlapping in deep blues."""
    return max(0.0, 0.0015 * (5 * r + 20 - b)), max(0.0, 0.0012 * (6 * g + 17 - b)), 0.5


def look_with(directory, knobs):
    return written_look(directory, [REGION, "target zeros R %d" % STATED] + ["model %s" % k for k in knobs])


def zeros_of(values):
    return [v == 0 for v in values]


class ZeroPlacesTest(unittest.TestCase):
    def test_shaped_field_holds_the_stated_count_in_place(self):
        raw = [red(*index_node(i)) for i in range(SIZE ** 3)]
        # The field must break the places, or nothing is tried.
        self.assertTrue(place_faults_of(raw))
        for knobs in (["zero_press_R 0.1", "zero_press_power_b 3"], ["zero_press_R 0.2", "zero_toe_R 0.5"]):
            with self.subTest(knobs=knobs), tempfile.TemporaryDirectory() as directory:
                look = look_with(directory, knobs)
                shaped = with_zero_regions(look, [raw, [0.5] * SIZE ** 3, [0.5] * SIZE ** 3])[0]
                # The remaps take the stated count of lowest values to zero.
                cut = sorted(shaped)[STATED]
                zeroed = [0.0 if v < cut else v - cut + 1e-6 for v in shaped]
                faults = place_faults(look, [zeroed, [1.0] * SIZE ** 3, [1.0] * SIZE ** 3])
                self.assertEqual({k: v for k, v in faults.items() if v}, {}, "first nodes out of place")
                self.assertEqual(sum(zeros_of(zeroed)), STATED)

    def test_settling_puts_stray_zeros_back_and_keeps_the_count(self):
        with tempfile.TemporaryDirectory() as directory:
            look = look_with(directory, [])
            texts = texts_of(red_cut_off)
            strays = [(3, 4, 17), (6, 9, 30), (0, 12, 31)]  # outside the box, outside, a run cut short
            for node in strays:
                texts[0][node_index(*node)] = code_text(0 if node[2] != 31 else 40, LEVELS)
            before = [code_of(t, LEVELS) for t in texts[0]]
            settled = settle_zero_places(look, texts)[0]
            after = [code_of(t, LEVELS) for t in settled]
            faults = place_faults(look, [[float(t) for t in settled], [0.5] * SIZE ** 3, [0.5] * SIZE ** 3])
            self.assertEqual({k: v for k, v in faults.items() if v}, {}, "first nodes out of place")
            self.assertEqual(after.count(0), before.count(0))
            joined = [i for i in range(SIZE ** 3) if after[i] == 0 and before[i] != 0]
            left = [i for i in range(SIZE ** 3) if after[i] != 0 and before[i] == 0]
            self.assertEqual(len(joined), len(left))
            self.assertTrue(left)
            # Joining moves only small values; a zero that leaves rises no higher than its neighbours.
            self.assertLessEqual(max(before[i] for i in joined), LONGEST_JOIN)
            for i in left:
                self.assertLessEqual(after[i], max(after[node_index(*n)] for n in neighbours(index_node(i))))

    def test_settling_moves_joint_zeros_to_the_stated_count(self):
        regions = ["zero_region R 0 4 0 32 14 32 r=0 b=32", "zero_region G 0 32 0 2 11 32 g=0 b=32",
                   "zero_region RG 0 4 0 2 17 32", "zero_rim 0.001"]
        texts = texts_of(overlapping_red_green)
        zeros = [[code_of(t, LEVELS) == 0 for t in column] for column in texts[:2]]
        both = sum(a and b for a, b in zip(*zeros))
        for stated in (both - 3, both + 3):
            # Only the count is off in the made-up table, so what settling breaks shows.
            with self.subTest(stated=stated), tempfile.TemporaryDirectory() as directory:
                look = written_look(directory, regions + ["target both_zero %d" % stated])
                before = place_faults(look, [[float(t) for t in column] for column in texts])
                self.assertEqual({k: v for k, v in before.items() if v}, {})
                settled = settle_zero_places(look, [list(column) for column in texts])
                values = [[float(t) for t in column] for column in settled]
                self.assertEqual(sum(a == 0 and b == 0 for a, b in zip(*values[:2])), stated)
                self.assertEqual(sum(v == 0 for v in values[1]), sum(zeros[1]), "the second channel's count")
                self.assertEqual(settled[0], texts[0], "the first channel stays")
                faults = place_faults(look, values)
                self.assertEqual({k: v for k, v in faults.items() if v}, {}, "first nodes out of place")


def place_faults_of(raw):
    with tempfile.TemporaryDirectory() as directory:
        look = look_with(directory, [])
        cut = sorted(raw)[STATED]
        zeroed = [0.0 if v < cut else v for v in raw]
        return any(place_faults(look, [zeroed, [1.0] * SIZE ** 3, [1.0] * SIZE ** 3]).values())


if __name__ == "__main__":
    unittest.main()
