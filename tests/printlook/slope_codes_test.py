"""Local slopes about mid grey measured on the stored floats, and pins moved to meet them.

A slope of six-decimal values taken as doubles is a multiple of 0.000016; the
table holds 32-bit floats, whose difference is not, so some stated slopes are
met only on the floats. The pins at a slope's two ends must move to codes whose
floats meet it, each by a few codes at most, while a bound end stays put and a
pin pair that already meets its slope keeps the look's own text.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from codes import PAIR_REACH, code_of, code_text  # noqa: E402
from lookfile import CHANNELS, node_index  # noqa: E402
from metrics import stored_slope  # noqa: E402
from slope_codes import with_slope_codes  # noqa: E402

from made_up_look import LEVELS, fitted_pins  # noqa: E402

# Half a unit of the sixth decimal a slope is stated with.
SLOPE_PRECISION = 5e-7

# (statement at the node below mid grey, statement at the node above, channel, axis, stated slope)
CASES = [
    ("pin 16 15 16 R 0.561302", "pin 16 17 16 R 0.549782", "R", "g", "-0.184319"),
    ("pin 15 16 16 B 0.533837", "pin 17 16 16 B 0.526253", "B", "r", "-0.121345"),
    # Only the pinned end moves; a code within reach meets the slope.
    ("value 16 16 15 B 0.503426", "pin 16 16 17 B 0.556550", "B", "b", "0.848144"),
]


def end_keys(below, above):
    return [(node_index(*(int(w) for w in line.split()[1:4])), CHANNELS.index(line.split()[4]))
            for line in (below, above)]


def code_value(text):
    return float(code_text(code_of(text, LEVELS), LEVELS))


def value_at(look, key):
    return float(look.pins[key] if key in look.pins else look.fixed[key])


class StoredSlopeTest(unittest.TestCase):
    def test_floats_reach_what_six_decimal_doubles_cannot(self):
        # Pairs the brief measured: as doubles each slope is a multiple of 0.000016.
        for above, below, stated in [(0.488541, 0.500061, -0.184319), (0.492508, 0.500092, -0.121345)]:
            self.assertGreater(abs((above - below) * 16 - stated), SLOPE_PRECISION)
            self.assertLessEqual(abs(stored_slope(above, below) - stated), SLOPE_PRECISION)


class SlopeCodesTest(unittest.TestCase):
    def fitted(self, lines):
        return fitted_pins(lines, with_slope_codes)

    def test_pins_move_to_codes_whose_floats_meet_the_slope(self):
        for below, above, channel, axis, stated in CASES:
            with self.subTest(axis=axis, channel=channel):
                target = "target slope %s %s %s" % (channel, axis, stated)
                look, before = self.fitted([below, above, "model slope_codes 1", target])
                keys = end_keys(below, above)
                slope = stored_slope(value_at(look, keys[1]), value_at(look, keys[0]))
                self.assertLessEqual(abs(slope - float(stated)), SLOPE_PRECISION + 1e-12, slope)
                for key in keys:
                    if key in look.fixed:
                        self.assertNotIn(key, look.pins, "a bound end became a pin")
                    else:
                        moved = abs(code_of(look.pins[key], LEVELS) - code_of(before[key], LEVELS))
                        self.assertLessEqual(moved, PAIR_REACH, key)

    def test_pins_keep_their_text_when_met_unreachable_or_switched_off(self):
        below, above, _, _, _ = CASES[0]
        met = stored_slope(code_value(above.split()[5]), code_value(below.split()[5]))
        bound_below = "value 16 16 15 B 0.503540"
        for lines in ([below, above, "model slope_codes 1", "target slope R g %.6f" % met],
                      [below, above, "target slope R g -0.184319"],
                      # No code within reach of the one pinned end meets this slope.
                      [bound_below, CASES[2][1], "model slope_codes 1", "target slope B b 0.848144"]):
            with self.subTest(lines=lines):
                look, before = self.fitted(lines)
                self.assertEqual(look.pins, before)


if __name__ == "__main__":
    unittest.main()
