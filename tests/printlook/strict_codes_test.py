"""A channel stated never to fall rises by a code at every own-axis step after settling.

A made-up green sits on a flat floor over the first few steps of g, as a soft
floor rounded onto one code leaves it. Afterwards every step along g rises by at
least a code, the floor becomes a ramp that moves no value by more than the
plateau is long, a bound node on the plateau keeps its value, and a look that
does not switch the pass on is left as it is.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from codes import code_of  # noqa: E402
from falls import own_lines  # noqa: E402
from lookfile import SIZE, node_index  # noqa: E402
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from strict_codes import settle_strict_rise  # noqa: E402

GREEN = 1
FLOOR = 0.05
# The floor covers g = 0..3 on lines with a large b: four nodes on one code.
PLATEAU = 4
# A bound node at the start of a plateau line: the ramp climbs from it.
BOUND = (5, 0, 32)


def floored(r, g, b):
    green = FLOOR + 0.01 * max(0, g - (PLATEAU - 1)) * (b / 32) + 0.01 * g * (1 - b / 32)
    return 0.2 + 0.01 * r, green, 0.1 + 0.01 * b


def look_with(directory, switched_on):
    bound_green = floored(*BOUND)[GREEN]
    lines = ["value %d %d %d G %.6f" % (BOUND + (bound_green,)), "target falls G 0"]
    return written_look(directory, lines + (["model settle_strict_rise 1"] if switched_on else []))


def codes_of(column):
    return [code_of(t, LEVELS) for t in column]


def level_steps(codes):
    """(line start, k) of every step along g that does not rise."""
    return [(line[0], k) for line in own_lines(GREEN) for k in range(SIZE - 1) if codes[line[k + 1]] <= codes[line[k]]]


class StrictCodesTest(unittest.TestCase):
    def test_every_step_rises_and_bound_nodes_stay(self):
        with tempfile.TemporaryDirectory() as directory:
            look = look_with(directory, True)
            before = texts_of(floored)
            after = settle_strict_rise(look, before)
        self.assertTrue(level_steps(codes_of(before[GREEN])))
        level = level_steps(codes_of(after[GREEN]))
        self.assertEqual(level, [], "first level or falling step at %s" % (level[:1],))
        bound = node_index(*BOUND)
        self.assertEqual(after[GREEN][bound], before[GREEN][bound])
        moves = [abs(a - b) for a, b in zip(codes_of(after[GREEN]), codes_of(before[GREEN]))]
        # The last node of a plateau climbs a code per node before it.
        self.assertLessEqual(max(moves), PLATEAU)
        self.assertEqual(after[0], before[0])
        self.assertEqual(after[2], before[2])

    def test_left_alone_unless_switched_on(self):
        with tempfile.TemporaryDirectory() as directory:
            look = look_with(directory, False)
            before = texts_of(floored)
            self.assertEqual(settle_strict_rise(look, before), before)


if __name__ == "__main__":
    unittest.main()
