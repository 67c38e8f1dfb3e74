"""Where a look places its falls and steep steps, on small made-up fields of R.

The field climbs along r with a dip in the middle of the cube, so R falls along its
own axis by about 0.03 a step off the rim. Each pass is checked for what the look
states and for what it must keep: the rim passes keep every fall a fall and every
rise a rise with the lines' ends in place, the deepest fall lands where the look
puts it (its near side lifted by the share the look gives it), a turning edge
runs straight between its listed nodes, the inner cap holds off the faces only,
and the mean curve climbs fastest at the stated step.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import written_look  # noqa: E402
from edge_turns import with_turned_edges  # noqa: E402
from falls import own_lines  # noqa: E402
from inner_steps import calm_nodes, calm_steps, with_inner_step_cap  # noqa: E402
from lookfile import SIZE, STRIDES, index_node, node_index  # noqa: E402
from mean_curve import mean_steps, with_mean_curve  # noqa: E402
from placed_falls import with_placed_falls  # noqa: E402
from rim_falls import at_rim, with_rim_falls  # noqa: E402

LEVEL = 0.01
DEPTH = 0.05
PLACE = (20, 16, 16)
# Shares of the deepening the near side takes as a lift: none (the default) and half.
LIFT_SHARES = (0.0, 0.5)
EDGE_KNOTS = (0, 12, 20, 32)
CAP = 0.1


def dip(r, g, b):
    x = r / 32
    return 0.2 + 0.4 * x + 0.2 * math.exp(-((x - 0.3) / 0.12) ** 2) + 0.05 * (g + b) / 64


def own_falls(values):
    return [(values[a] - values[b], a, b) for line in own_lines(0) for a, b in zip(line, line[1:])
            if values[b] < values[a]]


def look_of(lines):
    with tempfile.TemporaryDirectory() as directory:
        return written_look(directory, lines)


class RimShapingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.values = [dip(*index_node(i)) for i in range(SIZE ** 3)]

    def test_falls_off_the_rim_ease_under_the_level_keeping_kinds_and_ends(self):
        eased = with_rim_falls(look_of(["model face_fall_level %g" % LEVEL]), self.values, 0)
        self.assertTrue(any(fall > LEVEL and not at_rim(a, b, 2) for fall, a, b in own_falls(self.values)))
        self.assertEqual([(a, b) for fall, a, b in own_falls(eased) if fall > LEVEL and not at_rim(a, b, 2)], [])
        for line in own_lines(0):
            kinds = [(self.values[b] > self.values[a], eased[b] > eased[a]) for a, b in zip(line, line[1:])]
            self.assertTrue(all(before == after for before, after in kinds), line[0])
            self.assertEqual((eased[line[0]], eased[line[-1]]), (self.values[line[0]], self.values[line[-1]]))

    def test_the_deepest_fall_lands_at_its_place(self):
        near = node_index(*PLACE)
        far = near + STRIDES[0]
        deepening = DEPTH - (self.values[near] - self.values[far])
        for share in LIFT_SHARES:
            with self.subTest(share=share):
                look = look_of(["deepest R %d %d %d" % PLACE, "target largest_fall R %g" % DEPTH,
                                "model deepest_lift_share %g" % share])
                placed = with_placed_falls(look, self.values, 0)
                self.assertAlmostEqual(placed[near] - placed[far], DEPTH, delta=1e-12)
                # The near side takes its share of the deepening as a lift, the far side the rest.
                self.assertAlmostEqual(placed[near] - self.values[near], share * deepening, delta=1e-12)
                others = [fall for fall, a, _ in own_falls(placed) if a != near]
                self.assertLess(max(others), DEPTH)

    def test_a_turning_edge_runs_straight_between_its_listed_nodes(self):
        edge = [node_index(k, 0, 0) for k in range(SIZE)]
        lines = ["value %d 0 0 R %.6f" % (k, self.values[edge[k]]) for k in EDGE_KNOTS]
        look = look_of(lines + ["only fall R r r=12..19 in g=0..0 b=0..0", "model turn_width 3"])
        turned = with_turned_edges(look, [float("%.6f" % v) for v in self.values], 0)
        steps = [turned[b] - turned[a] for a, b in zip(edge, edge[1:])]
        self.assertTrue(all(s > 0 for s in steps[:12]) and all(s < 0 for s in steps[12:20])
                        and all(s > 0 for s in steps[20:]), steps)

    def test_the_inner_cap_holds_off_the_faces_only(self):
        cliff = [v + 0.2 * (index_node(i)[0] >= 16) for i, v in enumerate(self.values)]
        look = look_of(["model inner_step_cap %g" % CAP])
        capped = with_inner_step_cap(look, cliff, 0)
        calm = calm_nodes(look)
        self.assertLessEqual(max(abs(capped[b] - capped[a]) for a, b in calm_steps(calm)), CAP)
        on_faces = [i for i in range(SIZE ** 3) if not calm[i]]
        self.assertEqual([capped[i] for i in on_faces], [cliff[i] for i in on_faces])

    def test_the_mean_curve_climbs_fastest_at_the_stated_step(self):
        grey = [node_index(k, k, k) for k in range(SIZE)]
        look = look_of(["value %d %d %d R %.6f" % (index_node(i) + (self.values[i],)) for i in grey]
                       + ["model mean_curve_peak 1", "target mean_curve_peak R 4"])
        shaped = with_mean_curve(look, self.values, 0)
        steps = mean_steps(shaped, 0)
        self.assertEqual(steps.index(max(steps)), 4, steps)
        self.assertEqual([shaped[i] for i in grey], [self.values[i] for i in grey])


if __name__ == "__main__":
    unittest.main()
