"""Settling stated largest steps, largest bends, counts below the black level and
the share of kept channel orders, on a small made-up look.

Each stated value is asked a little past what the smooth field holds, both ways;
the settled table must meet it at the precision it is written with, keep its
bound nodes, and move no value further than a settling move reaches.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from bend_cap import settle_largest_bend  # noqa: E402
from below_floor import settle_below_floor  # noqa: E402
from codes import code_of  # noqa: E402
from counts import LONGEST_MOVE  # noqa: E402
from metrics import Measures  # noqa: E402
from order_settle import settle_order_kept  # noqa: E402
from step_cap import settle_largest_step  # noqa: E402

# The same smooth, rippled field as the distinct-value settling's.
from distinct_settling_test import field  # noqa: E402
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402

CODE = 1 / LEVELS


def look_with(directory, texts, knob, target):
    return written_look(directory, ["entry 0 0 0 %s %s %s" % tuple(column[0] for column in texts),
                                    "model %s 1" % knob, "target " + target])


# (settling pass, its knob, the measure, its arguments, how the stated value is written,
#  how far past the field's own value it is asked, in units of that value)
CASES = [
    (settle_largest_step, "cap_steps", "largest_step", (), "%.6f", 3 * CODE),
    (settle_largest_step, "cap_steps_along", "largest_step_along", ("r",), "%.6f", 3 * CODE),
    (settle_largest_bend, "cap_bends", "max_second_diff", (), "%.6f", 3 * CODE),
    (settle_below_floor, "settle_below_floor", "below_floor", ("R",), "%d", 1),
    (settle_order_kept, "settle_order_kept", "order_kept", (), "%.2f", 0.1),
]


class ExtremeSettlingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.texts = texts_of(field)
        cls.measures = Measures(cls.texts, LEVELS)

    def check(self, settle, knob, kind, args, form, offset):
        own = self.measures.measure(kind, args)
        stated_text = form % (own + offset)
        with tempfile.TemporaryDirectory() as directory:
            look = look_with(directory, self.texts, knob, " ".join((kind,) + args + (stated_text,)))
            settled = settle(look, [list(column) for column in self.texts])
        got = Measures(settled, LEVELS).measure(kind, args)
        precision = look.precisions[(kind, args)]
        self.assertLessEqual(abs(got - float(stated_text)), precision + 1e-12, "%s %s: %r" % (kind, stated_text, got))
        self.assertEqual([column[0] for column in settled], [column[0] for column in self.texts], "bound node moved")
        moves = [abs(code_of(a, LEVELS) - code_of(b, LEVELS))
                 for old, new in zip(self.texts, settled) for a, b in zip(old, new)]
        self.assertLessEqual(max(moves), LONGEST_MOVE, "%s moved a value %d codes" % (kind, max(moves)))
        self.assertGreater(max(moves), 0, "%s asked %s but nothing moved" % (kind, stated_text))

    def test_each_stated_value_is_met_from_either_side(self):
        for settle, knob, kind, args, form, offset in CASES:
            for sign in (1, -1):
                with self.subTest(kind=kind, sign=sign):
                    self.check(settle, knob, kind, args, form, sign * offset)


if __name__ == "__main__":
    unittest.main()
