"""Settling a channel's count and depth of falls along another axis, on a small made-up look.

Each stated value is asked a little past what the rippled field holds, both
ways; the settled table must meet it, keep its bound nodes, move no value
further than a settling move reaches, and leave the channel's falls along
every other axis as they were.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from codes import code_of, code_text  # noqa: E402
from cross_settle import REACH, axis_steps, settle_cross_falls  # noqa: E402
from lookfile import index_node  # noqa: E402
from metrics import Measures  # noqa: E402

# The same smooth, rippled field as the distinct-value settling's.
from distinct_settling_test import field  # noqa: E402
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402

CODE = 1 / LEVELS
# The settling tries the lower ends of this many of the deepest falls before any upper end.
DEEPEST_TRIED = 16


def look_with(directory, texts, channel, axis, target):
    return written_look(directory, ["entry 0 0 0 %s %s %s" % tuple(column[0] for column in texts),
                                    "model settle_cross_falls_%s_%s 1" % (channel, axis), "target " + target])


# (the measure, channel, axis, how the stated value is written, how far past the field's own
#  value it is asked)
CASES = [
    ("falls_cross", "R", "b", "%d", 12),
    ("falls_cross", "G", "b", "%d", 12),
    ("largest_fall_cross", "R", "b", "%.6f", 2 * CODE),
]


class CrossFallsSettlingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.texts = texts_of(field)
        cls.measures = Measures(cls.texts, LEVELS)

    def check(self, kind, channel, axis, form, offset):
        own = self.measures.measure(kind, (channel, axis))
        stated_text = form % (own + offset)
        target = " ".join((kind, channel, axis, stated_text))
        with tempfile.TemporaryDirectory() as directory:
            look = look_with(directory, self.texts, channel, axis, target)
            settled = settle_cross_falls(look, [list(column) for column in self.texts])
        measures = Measures(settled, LEVELS)
        got = measures.measure(kind, (channel, axis))
        precision = look.precisions[(kind, (channel, axis))]
        self.assertLessEqual(abs(got - float(stated_text)), precision + 1e-12, "%s: %r" % (target, got))
        self.assertEqual([column[0] for column in settled], [column[0] for column in self.texts], "bound node moved")
        moves = [abs(code_of(a, LEVELS) - code_of(b, LEVELS))
                 for old, new in zip(self.texts, settled) for a, b in zip(old, new)]
        self.assertLessEqual(max(moves), REACH, "%s moved a value %d codes" % (target, max(moves)))
        for other in "rgb".replace(axis, ""):
            self.assertEqual(measures.m_falls_cross(channel, other), self.measures.m_falls_cross(channel, other),
                             "%s changed the falls along %s" % (target, other))

    def test_each_stated_value_is_met_from_either_side(self):
        for kind, channel, axis, form, offset in CASES:
            # A fall cannot be taken shallower than the field's deepest by moving one end within reach
            # when a deeper one stays: only deeper is asked of the depth.
            for sign in (1, -1) if kind == "falls_cross" else (1,):
                with self.subTest(kind=kind, channel=channel, axis=axis, sign=sign):
                    self.check(kind, channel, axis, form, sign * offset)

    def test_a_held_lower_end_leaves_the_depth_to_the_upper_end(self):
        # The lower ends of the deepest falls are bound, so only raising an upper end can deepen one.
        channel, axis = "R", "b"
        codes = [code_of(t, LEVELS) for t in self.texts[0]]
        deepest = sorted(axis_steps(codes, "rgb".index(axis)))[:DEEPEST_TRIED]
        _, upper, lower = deepest[0]
        # Two codes deeper, as the upper end's codes write it: six-decimal steps of codes vary by a digit.
        stated = "%.6f" % (float(code_text(codes[upper] + 2, LEVELS)) - float(self.texts[0][lower]))
        held = ["value %d %d %d %s %s" % (index_node(end) + (channel, self.texts[0][end])) for _, _, end in deepest]
        with tempfile.TemporaryDirectory() as directory:
            look = written_look(directory, held + ["model settle_cross_falls_R_b 1", "model settle_cross_fall_top_R_b 1",
                                                   "target largest_fall_cross R b " + stated])
            settled = settle_cross_falls(look, [list(column) for column in self.texts])
        got = Measures(settled, LEVELS).measure("largest_fall_cross", (channel, axis))
        self.assertLessEqual(abs(got - float(stated)), look.precisions[("largest_fall_cross", (channel, axis))] + 1e-12)
        self.assertEqual(settled[0][lower], self.texts[0][lower], "bound lower end moved")
        self.assertNotEqual(settled[0][upper], self.texts[0][upper], "the upper end did not take the depth")

    def test_a_depth_already_there_gets_no_second_fall_as_deep(self):
        # The deepest fall's ends are bound: had the settling gone on to the next free fall, two
        # falls would tie at the stated depth.
        channel, axis = "R", "b"
        texts = [list(column) for column in self.texts]
        codes = [code_of(t, LEVELS) for t in texts[0]]
        deepest, next_deepest = sorted(axis_steps(codes, "rgb".index(axis)))[:2]
        _, upper, lower = deepest
        # The stated fall two codes deeper than the next one, which the settling could reach.
        texts[0][upper] = code_text(codes[lower] - next_deepest[0] + 2, LEVELS)
        stated = "%.6f" % (float(texts[0][upper]) - float(texts[0][lower]))
        held = ["value %d %d %d %s %s" % (index_node(end) + (channel, texts[0][end])) for end in (upper, lower)]
        with tempfile.TemporaryDirectory() as directory:
            look = written_look(directory, held + ["model settle_cross_falls_R_b 1",
                                                   "target largest_fall_cross R b " + stated])
            settled = settle_cross_falls(look, [list(column) for column in texts])
        self.assertEqual(settled, texts)


if __name__ == "__main__":
    unittest.main()
