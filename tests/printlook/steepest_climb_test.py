"""The table's largest step where the look places it, on a small made-up field.

R climbs along b from a toe to a bright blue face, fastest over the last steps, and
rises along r everywhere. The look places the largest step earlier on the edge
(0, 0, b). The shaping must climb steepest there by the stated size, keep each line's
toe and end, and keep R rising along r; after the cap and the settling on codes, the
placed step is the stated size and every other step of the table a millionth or more
smaller, as the values are written.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from codes import code_text  # noqa: E402
from falls import own_lines  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from places import offending_nodes  # noqa: E402
from step_cap import settle_largest_step, with_step_cap  # noqa: E402
from steepest_climb import with_steepest_climb  # noqa: E402

TOE = 17
PLACE = (0, 0, 25)
# A size two texts of codes can differ by: 3932 codes of 1/65535, as a rounding may write them.
CAP = 0.059999
BLUE_STRIDE = 1
RED = 0


def red(r, g, b):
    """R: level up to the toe, then climbing along b ever faster, less so away from r = g = 0."""
    climb = 0.5 * (math.exp(3 * max(0, b - TOE) / (SIZE - 1 - TOE)) - 1) / (math.e ** 3 - 1)
    return 0.05 + 0.01 * r + 0.002 * g + climb * (1 - 0.01 * r - 0.02 * g)


def field(r, g, b):
    return red(r, g, b), 0.3 + 0.005 * g, 0.2 + 0.005 * b


def look_of(lines):
    with tempfile.TemporaryDirectory() as directory:
        return written_look(directory, ["target largest_step %.6f" % CAP, "model cap_steps 1",
                                        "only largest_step R b r=0..0 g=0..0 b=25..25"] + lines)


CLIMB = ["model climb_from %d" % TOE, "model climb_floor 0.05", "model climb_skew 2", "model climb_keep_r 2",
         "model climb_fade_r 12", "model climb_keep_g 1", "model climb_fade_g 6"]


def line_steps(values, start):
    return [values[start + (k + 1) * BLUE_STRIDE] - values[start + k * BLUE_STRIDE] for k in range(SIZE - 1)]


class SteepestClimbTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.values = [red(*index_node(i)) for i in range(SIZE ** 3)]

    def test_the_stated_line_climbs_steepest_at_its_place(self):
        shaped = with_steepest_climb(look_of(CLIMB), self.values, RED)
        steps = line_steps(shaped, node_index(0, 0, 0))
        self.assertGreater(max(line_steps(self.values, node_index(0, 0, 0))[PLACE[2] + 1:]), CAP)
        self.assertAlmostEqual(steps[PLACE[2]], CAP, delta=1e-12)
        self.assertEqual(max(range(SIZE - 1), key=lambda k: steps[k]), PLACE[2])

    def test_lines_keep_their_ends_and_red_keeps_rising_along_r(self):
        shaped = with_steepest_climb(look_of(CLIMB), self.values, RED)
        for i in range(SIZE ** 3):
            if index_node(i)[2] in (TOE, SIZE - 1) or index_node(i)[2] < TOE:
                self.assertEqual(shaped[i], self.values[i], index_node(i))
        falls = [(index_node(a), index_node(b)) for line in own_lines(RED) for a, b in zip(line, line[1:])
                 if shaped[b] < shaped[a]]
        self.assertEqual(falls, [])

    def test_without_a_toe_the_field_is_left_alone(self):
        self.assertEqual(with_steepest_climb(look_of([]), self.values, RED), self.values)

    def test_capped_and_settled_the_placed_step_is_the_only_largest(self):
        look = look_of(CLIMB)
        texts = texts_of(field)
        shaped = [with_step_cap(look, with_steepest_climb(look, [float(t) for t in column], c), c)
                  for c, column in enumerate(texts)]
        settled = settle_largest_step(look, [[code_text(round(v * LEVELS), LEVELS) for v in column]
                                             for column in shaped])
        columns = [[float(t) for t in column] for column in settled]
        near = node_index(*PLACE)
        self.assertEqual("%.6f" % (columns[RED][near + BLUE_STRIDE] - columns[RED][near]), "%.6f" % CAP)
        self.assertEqual(offending_nodes("largest_step R b r=0..0 g=0..0 b=25..25".split(), columns), [])


if __name__ == "__main__":
    unittest.main()
