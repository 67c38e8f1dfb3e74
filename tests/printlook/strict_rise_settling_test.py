"""The rises of a channel that never falls, restored on codes after the finished values' tilts.

Green rises along g except for a dip just past one bound grey node, the kind a
tilt held off the grey axis leaves, and it is 0 in the rows g < 2. After
settling green must rise by at least a code at every step out of its zeros,
the bound node must keep its value, the zeros must stay and so their equal
neighbours, a look that states green's falls must be left alone, and the
dip's nodes must move by no more than the dip was deep.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from codes import code_of  # noqa: E402
from lookfile import SIZE, node_index  # noqa: E402
from strict_rise import settle_rise_after_tilts  # noqa: E402

GREY = 20
# How far the dip past the grey node sinks, in codes: a few dozen, as the tilts leave them.
DIP_CODES = 30


def field(r, g, b):
    green = 0.0 if g < 2 else 0.02 + 0.02 * g
    if (r, g, b) == (GREY, GREY + 1, GREY):
        green = 0.02 + 0.02 * GREY - DIP_CODES / LEVELS
    return (0.3, green, 0.4)


def green_codes(texts):
    return [code_of(t, LEVELS) for t in texts[1]]


def settled(lines):
    with tempfile.TemporaryDirectory() as directory:
        look = written_look(directory, lines + ["entry %d %d %d 0.300000 %.6f 0.400000"
                                                % (GREY, GREY, GREY, 0.02 + 0.02 * GREY)])
    return settle_rise_after_tilts(look, texts_of(field))


class StrictRiseSettlingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.before = green_codes(texts_of(field))
        cls.after = green_codes(settled(["target falls G 0", "model strict_rise 2"]))

    def test_green_rises_by_a_code_out_of_its_zeros(self):
        for r, b in ((GREY, GREY), (0, 0), (GREY, 7)):
            line = [self.after[node_index(r, g, b)] for g in range(SIZE)]
            positive = [code for code in line if code > 0]
            with self.subTest(r=r, b=b):
                self.assertTrue(all(later > earlier for earlier, later in zip(positive, positive[1:])), line)

    def test_the_bound_node_and_the_zeros_stay(self):
        grey = node_index(GREY, GREY, GREY)
        self.assertEqual(self.after[grey], self.before[grey])
        zeros = [i for i, code in enumerate(self.before) if code == 0]
        self.assertEqual([self.after[i] for i in zeros], [0] * len(zeros))

    def test_the_dip_moves_no_further_than_it_was_deep(self):
        moves = [abs(a - b) for a, b in zip(self.after, self.before)]
        # The dipped node comes up to a code over the bound one; the node after it keeps its rise.
        self.assertLessEqual(max(moves), DIP_CODES + 1)
        self.assertEqual(sum(move > 0 for move in moves), 1)

    def test_left_alone_when_falls_are_stated_or_the_knob_is_off(self):
        for lines in (["target falls G 3", "model strict_rise 2"], ["target falls G 0", "model strict_rise 1"]):
            with self.subTest(lines=lines):
                self.assertEqual(green_codes(settled(lines)), self.before)


if __name__ == "__main__":
    unittest.main()
