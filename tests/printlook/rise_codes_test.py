"""A mean rise a little off its stated value is settled by one-code moves on its two faces.

A made-up table rises smoothly and curves along every axis; its look states R's
mean rise along g about a code a face value off the table's, and R's mean as
the table has it. Afterwards the rise is met to its six decimals, only values
on the two faces moved and none by more than a few codes, G and B are
untouched, and the mean's own settle that follows meets R's mean again with the
rise still met; a rise further off than the pass may reach, and a look that
does not switch the pass on, are left as they are.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from codes import code_of  # noqa: E402
from lookfile import SIZE, index_node  # noqa: E402
from mean_codes import settle_mean_codes  # noqa: E402
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from metrics import Measures  # noqa: E402
from rise_codes import REACH, SWEEPS, settle_rise_codes  # noqa: E402

RED, GREEN_AXIS = 0, 1
# How far the stated rise lies from the table's: a code or two on each face value.
NEAR_MISS = 0.00002
# Far beyond what a few codes on each face node can reach.
FAR_MISS = 0.05


def smooth(r, g, b):
    """Curved along every axis, more so towards its far ends, so that no two steps or bends are alike
    and a move of a code takes few of them across another."""
    x, y, z = r / 32, g / 32, b / 32
    return (0.1 + 0.2 * x + 0.15 * x ** 3 + 0.08 * y + 0.06 * y ** 3 + 0.04 * z ** 3 + 0.05 * x * y * z,
            0.1 + 0.3 * y + 0.15 * y ** 3 + 0.02 * x * z, 0.12 + 0.25 * z + 0.12 * z ** 3 + 0.03 * x * y)


def settled(miss, switched_on=True):
    """(look, table before, table after) of a made-up look whose stated rise lies miss off the table's."""
    before = texts_of(smooth)
    measures = Measures(before, LEVELS)
    rise = measures.m_mean_rise_along("g", "R")
    lines = ["target mean R %.6f" % measures.m_mean("R"), "target mean_rise_along g R %.6f" % (rise + miss)]
    with tempfile.TemporaryDirectory() as directory:
        look = written_look(directory, lines + (["model settle_rise_codes 1", "model settle_mean_codes 1"]
                                                if switched_on else []))
    return look, before, settle_rise_codes(look, before)


def moves(before, after):
    return {i: code_of(a, LEVELS) - code_of(b, LEVELS) for i, (a, b) in enumerate(zip(after, before)) if a != b}


class RiseCodesTest(unittest.TestCase):
    def test_near_miss_is_met_on_the_faces(self):
        look, before, after = settled(NEAR_MISS)
        stated = dict(((kind, tuple(args)), value) for kind, args, value in look.targets)
        measured = Measures(after, LEVELS)
        self.assertEqual("%.6f" % measured.m_mean_rise_along("g", "R"),
                         "%.6f" % stated[("mean_rise_along", ("g", "R"))])
        moved = moves(before[RED], after[RED])
        self.assertTrue(moved)
        off_face = [index_node(i) for i in moved if index_node(i)[GREEN_AXIS] not in (0, SIZE - 1)]
        self.assertEqual(off_face, [], "first value moved off the faces at %s" % (off_face[:1],))
        self.assertLessEqual(max(abs(m) for m in moved.values()), SWEEPS * max(REACH))
        self.assertEqual(after[1:], before[1:])
        # The faces' moves may shift R's mean by a few codes; the mean's own settle takes it back.
        evened = Measures(settle_mean_codes(look, after), LEVELS)
        self.assertEqual("%.6f" % evened.m_mean("R"), "%.6f" % stated[("mean", ("R",))])
        self.assertEqual("%.6f" % evened.m_mean_rise_along("g", "R"), "%.6f" % stated[("mean_rise_along", ("g", "R"))])

    def test_far_miss_and_switched_off_are_left_alone(self):
        for miss, switched_on in ((FAR_MISS, True), (NEAR_MISS, False)):
            _, before, after = settled(miss, switched_on)
            self.assertEqual(after, before, "miss %g, on %s" % (miss, switched_on))


if __name__ == "__main__":
    unittest.main()
