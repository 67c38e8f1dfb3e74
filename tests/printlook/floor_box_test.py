"""A channel kept above its black level outside the box a look states for its dip.

A made-up red field dips under its floor over a wide patch of the toe; the
stated box is narrower. Afterwards no free value outside the box lies under
the floor, none but the floor entries holds the floor value, as many values as
stated lie under it, and those are the deepest of the box: the dip keeps its
core and gives up its rim. The remap that places the dip counts only the values
in the box, since those outside it are lifted back afterwards.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from floor_box import inside, ranks_under_floor, with_floor_box  # noqa: E402
from lookfile import SIZE, index_node  # noqa: E402
from made_up_look import written_look  # noqa: E402

FLOOR = "0.123171"


def dipped_red(node):
    """A slowly rising red with a round dip of up to 0.008 under the floor centred at g 4, b 7."""
    r, g, b = index_node(node)
    dip = 0.008 * math.exp(-((g - 4) ** 2 + (b - 7) ** 2) / 8 - r * r / 16)
    return float(FLOOR) + 0.0003 * (r + g + b) - dip


def look_with(directory, box, stated):
    lines = ["floor %s 0.123873 0.118975" % FLOOR, "under R %d %d %d %d %d %d" % tuple(k for pair in box for k in pair)]
    if stated is not None:
        lines.append("target below_floor R %d" % stated)
    return written_look(directory, lines)


# (the stated box as (r, g, b) ranges, the stated count under the floor or None for no count)
CASES = [
    (((0, 3), (0, 6), (3, 6)), 20),
    (((0, 3), (0, 6), (3, 6)), None),
    (((0, 1), (2, 5), (5, 9)), 7),
]


class FloorBoxTest(unittest.TestCase):
    def test_dip_stays_in_its_box(self):
        floor = float(FLOOR)
        for box, stated in CASES:
            with self.subTest(box=box, stated=stated), tempfile.TemporaryDirectory() as directory:
                look = look_with(directory, box, stated)
                raw = [float(look.fixed.get((i, 0), dipped_red(i))) for i in range(SIZE ** 3)]
                # The field must dip outside the box and deeper inside it than stated, or nothing is tried.
                self.assertGreater(sum(v < floor and not inside(i, box) for i, v in enumerate(raw)), 0)
                self.assertGreater(sum(v < floor and inside(i, box) for i, v in enumerate(raw)), stated or 0)
                held = with_floor_box(look, raw, 0, lambda value: value)
                free = [i for i in range(SIZE ** 3) if (i, 0) not in look.fixed]
                outside = [i for i in free if not inside(i, box) and held[i] <= floor]
                self.assertEqual(outside, [], "first node outside the box at or under the floor")
                self.assertEqual([i for i in free if held[i] == floor], [], "free node on the floor value")
                under = sorted(i for i in free if held[i] < floor)
                if stated is not None:
                    self.assertEqual(len(under), stated)
                    given_up = [i for i in free if inside(i, box) and raw[i] < floor and held[i] > floor]
                    if given_up:
                        self.assertLessEqual(max(raw[i] for i in under), min(raw[i] for i in given_up))
                # What the box keeps is the model's own dip, untouched.
                self.assertTrue(all(held[i] == raw[i] for i in under))

    def test_remap_counts_the_dip_inside_the_box_only(self):
        # The lowest values are taken until the stated count of them lies in the box: the
        # ones outside it are lifted back over the floor afterwards and do not count.
        for box, stated in CASES:
            if stated is None:
                continue
            with self.subTest(box=box, stated=stated), tempfile.TemporaryDirectory() as directory:
                look = look_with(directory, box, stated)
                raw = [dipped_red(i) for i in range(SIZE ** 3)]
                lowest = sorted(range(SIZE ** 3), key=raw.__getitem__)[:ranks_under_floor(look, 0, raw, stated)]
                self.assertEqual(sum(inside(i, box) for i in lowest), stated)
                self.assertTrue(inside(lowest[-1], box), "the last value taken lies outside the box")


if __name__ == "__main__":
    unittest.main()
