"""The settling of how values are written (digits needed, texts a unit off their level's rounding),
on a small made-up look.

The counts are asked up and down from what a smooth field holds, with codes
written only in the library's form (values must move) and with the freedom to
write a code a unit off (forms may change). Each asked count must be met,
every other report row come out as it went in, every code keep one text that
lies within the look's reach of its level, and no value move farther than a
code or two.
"""

import os
import sys
import unittest
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, FieldTableCase  # noqa: E402
from codes import code_of, code_text, float32  # noqa: E402
from distinct_settling_test import field, look_with  # noqa: E402
from forms import MICRO, digits_needed, units_off  # noqa: E402
from lookfile import index_node  # noqa: E402
from metrics import Measures  # noqa: E402
from report import rows_but  # noqa: E402
from value_forms import REACH, settle_value_forms  # noqa: E402


class FormMeasureTest(unittest.TestCase):
    def test_digits_and_units_off(self):
        cases = [("0.000000", 0, 0), ("0.200000", 1, 0), ("0.250000", 2, None), ("0.100100", 4, None),
                 ("0.123456", 6, None), (code_text(1, LEVELS), 6, 0)]
        for text, digits, off in cases:
            with self.subTest(text=text):
                self.assertEqual(digits_needed(text), digits)
                if off is not None:
                    self.assertEqual(units_off(text, LEVELS), off)
        # A level just under half a millionth above a six-place decimal rounds down to it; the
        # decimal above is the one a unit off.
        level = next(level for level in (Fraction(k * MICRO, LEVELS) for k in range(1, LEVELS))
                     if Fraction(49, 100) < level % 1 < Fraction(1, 2))
        floor = level // 1
        self.assertEqual(units_off("0.%06d" % floor, LEVELS), 0)
        self.assertEqual(units_off("0.%06d" % (floor + 1), LEVELS), 1)


class ValueFormSettlingTest(FieldTableCase):
    field = staticmethod(field)

    def settled(self, asked, reach):
        """(look, settled texts) for targets asked as (kind, args, change from the field's count)."""
        targets = ["%s %s %d" % (kind, " ".join(args), self.count(kind, args) + change)
                   for kind, args, change in asked]
        look = look_with(self.directory.name, self.texts, targets, ["form_reach %s" % reach])
        return look, settle_value_forms(look, [list(column) for column in self.texts])

    def assert_written_as_allowed(self, look, settled, reach):
        self.assertEqual(rows_but(look, self.texts, ()), rows_but(look, settled, ()))
        written = {}
        for c in range(3):
            for i, (before, after) in enumerate(zip(self.texts[c], settled[c])):
                code = code_of(after, LEVELS)
                where = "channel %d at %s" % (c, index_node(i))
                self.assertLessEqual(abs(code - code_of(before, LEVELS)), REACH, where)
                if (i, c) in look.fixed:
                    self.assertEqual(before, after, where)
                self.assertEqual(written.setdefault(code, after), after, "one text per code: " + where)
                if after != code_text(code, LEVELS):
                    # As written, and as the library stores it: the float nearest to the text.
                    for value in (Fraction(after), Fraction(float32(float(after)))):
                        self.assertLessEqual(abs(value - Fraction(code, LEVELS)) * MICRO, reach, where)

    def test_reachable_counts_are_met_and_nothing_else_moves(self):
        cases = [
            # Only codes move: the library's form is the only one.
            (0, [("digits", ("6",), -150), ("digits", ("5",), 120), ("digits", ("4",), 30)]),
            (0, [("unit_off", (), -40), ("digits", ("5",), 0)]),
            # Codes near a half may be written on either side of their level.
            (0.56, [("unit_off", (), 300), ("digits", ("6",), 10), ("digits", ("5",), -10)]),
            (1.5, [("code_rounded", (), -400), ("unit_off", (), 400), ("digits_at_most", ("5",), 250)]),
        ]
        for reach, asked in cases:
            with self.subTest(reach=reach, asked=asked):
                look, settled = self.settled(asked, reach)
                self.assert_written_as_allowed(look, settled, reach)
                after = Measures(settled, LEVELS)
                for kind, args, change in asked:
                    self.assertEqual(after.measure(kind, args), self.count(kind, args) + change, kind)


if __name__ == "__main__":
    unittest.main()
