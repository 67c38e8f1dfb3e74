"""How a value is written: the digits its six-decimal text needs, and how far that text lies
from the six-place rounding of its code's level.

A table's values are codes k / levels written with six decimals. The text is the rounding of
k / levels or, where a product formed in single precision or a look's own choice tips it, one
unit of the sixth place beside it; how many values need fewer than six digits, and how many lie
one unit off, are counts a look may state (`target digits D n`, `target digits_at_most D n`,
`target unit_off n`, `target code_rounded n`). Counted over all values, channel by channel.
"""

from fractions import Fraction

from codes import code_of

MICRO = 10 ** 6
FORM_KINDS = ("digits", "digits_at_most", "unit_off", "code_rounded")
# Codes written with more than one text: a count of codes, not of values, settled apart (shared_codes.py).
SHARED_CODES = "shared_codes"


def micro(text):
    """A six-decimal text in millionths."""
    return round(float(text) * MICRO)


def micro_text(units):
    return "%d.%06d" % divmod(units, MICRO)


def digits_needed(text):
    """Digits after the point once trailing zeros are dropped: 0.25 needs two, 0 none."""
    units = micro(text) % MICRO
    digits = 6
    while digits and units % 10 == 0:
        units //= 10
        digits -= 1
    return digits if units else 0


def rounded_micro(code, levels):
    """code / levels rounded to six places, in millionths (exactly; a tie goes to the even one)."""
    return round(Fraction(code * MICRO, levels))


def units_off(text, levels):
    """How many units of the sixth place the text lies from the rounding of its code's level."""
    return micro(text) - rounded_micro(code_of(text, levels), levels)


def counts_in(kind, args, text, levels):
    """Whether a value written as text counts in the stated form count (kind, args)."""
    if kind == "digits":
        return digits_needed(text) == int(args[0])
    if kind == "digits_at_most":
        return digits_needed(text) <= int(args[0])
    if kind == "unit_off":
        return abs(units_off(text, levels)) == 1
    return units_off(text, levels) == 0


def codes_with_texts(texts, levels):
    """Each code the table holds, with the set of texts it is written with."""
    written = {}
    for column in texts:
        for text in column:
            written.setdefault(code_of(text, levels), set()).add(text)
    return written


class FormMeasures:
    """The form counts of a table's written values (mixed into metrics.Measures)."""

    def _form_count(self, kind, *args):
        return sum(counts_in(kind, args, text, self.levels) for column in self.texts for text in column)

    def m_digits(self, digits):
        return self._form_count("digits", digits)

    def m_digits_at_most(self, digits):
        return self._form_count("digits_at_most", digits)

    def m_unit_off(self):
        return self._form_count("unit_off")

    def m_code_rounded(self):
        return self._form_count("code_rounded")

    def m_shared_codes(self):
        return sum(len(texts) > 1 for texts in codes_with_texts(self.texts, self.levels).values())
