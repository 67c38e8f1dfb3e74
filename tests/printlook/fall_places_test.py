"""Own-axis falls kept where the look places them, on small made-up tables.

Red climbs along r with one shallow dip inside the stated box (g at most 4) and
one outside it, and climbs gently in one row inside the box and one outside.
The step map keeps falls only inside the box and eases every step outside it
onto a rise; the hold before the caps bridges the dip outside and leaves the
one inside; and the settling on codes levels a fall left outside and makes the
stated count up inside the box, though the gentlest rises lie outside it.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import texts_of, written_look  # noqa: E402
from fall_place_hold import settle_falls_in_place, with_falls_held_in_place  # noqa: E402
from fall_places import fall_placing, in_box, placed_box  # noqa: E402
from falls import StepMap, own_lines  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402

# Each dip takes a node a little below the one before it: a fall of some thirty codes.
DIPS = {(10, 2, 7): 0.0105, (10, 20, 7): 0.0105}
STATED_FALLS = 2


# Rows where red climbs by a few codes a step, where the settling finds rises to turn: the
# gentlest lie outside the box.
GENTLE_CLIMBS = {3: 0.0003, 25: 0.0002}


def field(r, g, b):
    climb = GENTLE_CLIMBS.get(g, 0.01)
    return 0.3 + climb * r - DIPS.get((r, g, b), 0.0), 0.4, 0.5


def red_falls(values):
    return [index_node(a) for line in own_lines(0) for a, b in zip(line, line[1:]) if values[b] < values[a]]


class FallPlacesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as directory:
            cls.look = written_look(directory, ["only fall R r g=0..4", "model falls_in_place 1",
                                                "target falls R %d" % STATED_FALLS])
        cls.box = placed_box(cls.look, 0)
        cls.texts = texts_of(field)

    def test_the_map_lets_steps_fall_inside_the_box_only(self):
        step_map = StepMap(0.002, 2.0)
        placed = fall_placing(self.look, 0).wrap(step_map)
        steps = [-0.01, -0.001, 0.0, 0.001, 0.003, 0.02]
        for line in (own_lines(0)[0], own_lines(0)[20 * SIZE]):
            with self.subTest(line=index_node(line[0])):
                mapped = placed.mapped(line, steps)
                if in_box(line[0], self.box):
                    self.assertEqual(mapped, [step_map(s) for s in steps])
                else:
                    self.assertTrue(all(m > 0 for m in mapped), mapped)
                    self.assertTrue(all(a < b for a, b in zip(mapped, mapped[1:])), mapped)

    def test_the_hold_bridges_the_dip_outside_the_box_only(self):
        values = [float(t) for t in self.texts[0]]
        self.assertEqual(red_falls(values), [(9, 2, 7), (9, 20, 7)])
        self.assertEqual(red_falls(with_falls_held_in_place(self.look, values, 0)), [(9, 2, 7)])

    def test_the_settling_levels_falls_outside_and_makes_the_count_up_inside(self):
        settled = [float(t) for t in settle_falls_in_place(self.look, self.texts)[0]]
        falls = red_falls(settled)
        self.assertEqual(len(falls), STATED_FALLS)
        self.assertTrue(all(in_box(node_index(*node), self.box) for node in falls), falls)


if __name__ == "__main__":
    unittest.main()
