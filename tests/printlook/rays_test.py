"""Colours leaving mid grey towards a primary or secondary: their spread and hue turn.

The measures are checked on made-up fields whose answers are known (a field that
passes its input through, one that turns every colour's chroma about grey by a
fixed angle), the fitting of a ray node's pins to a stated ratio on made-up
looks, and every committed table against its look's stated ratios and turns.
"""

import math
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PRINTLOOK = os.path.join(HERE, "..", "..", "data", "printlook")
sys.path.insert(0, os.path.join(PRINTLOOK, "generator"))

from codes import PAIR_REACH, code_of, code_text  # noqa: E402
from lookfile import SIZE, Look, node_index  # noqa: E402
from metrics import Measures  # noqa: E402
from rays import DIRECTIONS, MID, hue, ray_node, saturation, with_ray_codes  # noqa: E402

from made_up_look import LEVELS, fitted_pins, texts_of  # noqa: E402

# A ray's ratio is stated to six decimals.
RATIO_PRECISION = 5e-7
# Codes of 1/65535 move a ray node's output hue by a few thousandths of a degree at
# the smallest step (a change of about 0.1): the made-up fields' turns hold to that.
TURN_PRECISION = 0.01
# The made-up turn, in degrees.
TURN = 20.0
ENTRY = re.compile(r"\{([0-9.]+)f, ([0-9.]+)f, ([0-9.]+)f\}")
RAY_KINDS = ("saturation", "hue_turn_max", "hue_turn_within")


def passed_through(r, g, b):
    return (r / (SIZE - 1), g / (SIZE - 1), b / (SIZE - 1))


def turned(r, g, b):
    """The input with its offset from grey turned by TURN degrees towards the higher hue angle."""
    grey = (r + g + b) / 3
    x, y = r - (g + b) / 2, (g - b) * math.sqrt(3) / 2
    angle = math.radians(TURN)
    x, y = x * math.cos(angle) - y * math.sin(angle), x * math.sin(angle) + y * math.cos(angle)
    offsets = (2 * x / 3, -x / 3 + y / math.sqrt(3), -x / 3 - y / math.sqrt(3))
    return tuple((grey + o) / (SIZE - 1) * 0.8 + 0.1 for o in offsets)


class RayMeasuresTest(unittest.TestCase):
    def test_hues_of_the_six_directions(self):
        for name, angle in (("red", 0), ("yellow", 60), ("green", 120), ("cyan", 180), ("blue", 240),
                            ("magenta", 300)):
            with self.subTest(direction=name):
                self.assertAlmostEqual(hue(DIRECTIONS[name]), angle, places=9)

    def test_a_field_passing_its_input_keeps_spread_and_hue(self):
        measures = Measures(texts_of(passed_through), LEVELS)
        for name in DIRECTIONS:
            for m in ("1", "8"):
                with self.subTest(direction=name, m=m):
                    # Each channel is rounded to a code: the spread moves by two codes at most.
                    self.assertAlmostEqual(measures.m_saturation(name, m), 1.0, delta=2 / LEVELS / (3 / 32))
            self.assertLessEqual(abs(measures.m_hue_turn_max(name)), TURN_PRECISION)
        self.assertLessEqual(measures.m_hue_turn_within(",".join(DIRECTIONS)), TURN_PRECISION)

    def test_a_turning_field_turns_every_ray_alike(self):
        measures = Measures(texts_of(turned), LEVELS)
        for name in DIRECTIONS:
            with self.subTest(direction=name):
                self.assertAlmostEqual(measures.m_hue_turn_max(name), TURN, delta=TURN_PRECISION)
        self.assertAlmostEqual(measures.m_hue_turn_within("red,cyan"), TURN, delta=TURN_PRECISION)


def pin_lines(node, colour):
    return ["pin %d %d %d %s %s" % (node + (channel, text)) for channel, text in zip("RGB", colour)]


# The ray node's codes are n / 65536, like the mid-grey entry's: a ratio of codes another few
# codes away is one the pins can reach.
CODE_LEVELS = 65536
MID_LINES = ["levels %d" % CODE_LEVELS, "entry 16 16 16 0.555542 0.542679 0.530045"]
RED_ONE = ("0.628891", "0.521255", "0.502747")


def ratio_of_moved(moves):
    """The red ray's ratio at step 1 with its pins moved by the given codes, written to six decimals."""
    colour = [float(code_text(code_of(text, CODE_LEVELS) + move, CODE_LEVELS)) for text, move in zip(RED_ONE, moves)]
    return "%.6f" % saturation(colour, [float(t) for t in MID_LINES[1].split()[4:]], 1)


class RayCodesTest(unittest.TestCase):
    def fitted(self, lines):
        return fitted_pins(lines, with_ray_codes)

    def colour(self, look, node):
        i = node_index(*node)
        return [float(look.pins.get((i, c), look.fixed.get((i, c)))) for c in range(3)]

    def test_pins_move_a_few_codes_to_meet_the_ratio(self):
        node = ray_node("red", 1)
        for stated in (ratio_of_moved((3, 0, -2)), ratio_of_moved((-5, 0, 0)), ratio_of_moved((0, 0, 7))):
            with self.subTest(stated=stated):
                lines = MID_LINES + ["model ray_codes 1", "target saturation red 1 " + stated]
                look, before = self.fitted(lines + pin_lines(node, RED_ONE))
                mid = self.colour(look, (MID, MID, MID))
                ratio = saturation(self.colour(look, node), mid, 1)
                self.assertLessEqual(abs(ratio - float(stated)), RATIO_PRECISION + 1e-12, ratio)
                for key, text in look.pins.items():
                    self.assertLessEqual(abs(code_of(text, CODE_LEVELS) - code_of(before[key], CODE_LEVELS)), PAIR_REACH, key)

    def test_pins_stay_when_switched_off_a_channel_is_free_or_out_of_reach(self):
        node = ray_node("red", 1)
        target = "target saturation red 1 " + ratio_of_moved((3, 0, -2))
        # Past the reach of every code of the two ends.
        unreachable = "target saturation red 1 1.200000"
        for lines in (MID_LINES + [target] + pin_lines(node, RED_ONE),
                      MID_LINES + ["model ray_codes 1", target] + pin_lines(node, RED_ONE)[:2],
                      MID_LINES + ["model ray_codes 1", unreachable] + pin_lines(node, RED_ONE)):
            with self.subTest(lines=lines):
                look, before = self.fitted(lines)
                self.assertEqual(look.pins, before)


def committed_texts(look):
    file_name = look.name[0].upper() + look.name[1:] + ".cpp"
    with open(os.path.join(PRINTLOOK, "generated", file_name)) as stream:
        return [list(column) for column in zip(*ENTRY.findall(stream.read()))]


class CommittedRaysTest(unittest.TestCase):
    def test_every_stated_ratio_and_turn_is_met(self):
        looks_dir = os.path.join(PRINTLOOK, "looks")
        for file_name in sorted(os.listdir(looks_dir)):
            look = Look(os.path.join(looks_dir, file_name))
            stated = [(kind, args, value) for kind, args, value in look.targets if kind in RAY_KINDS]
            if not stated:
                continue
            measures = Measures(committed_texts(look), look.levels)
            for kind, args, value in stated:
                with self.subTest(look=file_name, kind=kind, args=args):
                    got = measures.measure(kind, args)
                    self.assertLessEqual(abs(got - value), look.precisions[(kind, tuple(args))] + 1e-12, got)


if __name__ == "__main__":
    unittest.main()
