"""A face lean raises a channel near its face, fading out into the cube, and nowhere else.

On a smooth made-up blue, a look leaning B near the face g = 0 raises B on that
face and less on each level after, and leaves it untouched from the fade's
reach on, at the listed nodes, in the toe (a blue at 0 stays at 0) and in the
other channels' columns. Kept to the blues whose input leads green's by two
levels, the lean leaves every node where b does not exceed g as it was. A look
without a lean gives none.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from face_leans import REACH, face_leans, leaned_channel  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from made_up_look import written_look  # noqa: E402

BLUE, GREEN_AXIS = 2, 1
AMOUNT = 0.05
LISTED = node_index(0, 0, 16)


def blue(i):
    """A smooth blue that climbs with b and g, 0 in a corner of the face without green."""
    r, g, b = index_node(i)
    return max(0.0, 0.08 + 0.4 * b / 32 + 0.2 * g / 32 - 0.1 * r / 32 - 0.1 * (b < 2 and r > 28))


def leaned(lines):
    with tempfile.TemporaryDirectory() as directory:
        look = written_look(directory, lines)
    column = [blue(i) for i in range(SIZE ** 3)]
    anchors = {(LISTED, BLUE): column[LISTED]}
    return look, column, leaned_channel(look, column, BLUE, anchors)


class FaceLeansTest(unittest.TestCase):
    def test_lean_fades_from_its_face(self):
        _, before, after = leaned(["model face_lean_B_g0 %g" % AMOUNT])
        node = node_index(28, 0, 24)
        rises = [after[node + g * SIZE] - before[node + g * SIZE] for g in range(REACH + 1)]
        self.assertGreater(rises[0], AMOUNT / 2)
        for near, far in zip(rises, rises[1:]):
            self.assertGreater(near, far)
        self.assertEqual(rises[-1], 0.0)

    def test_lean_leaves_listed_nodes_toe_and_far_levels(self):
        _, before, after = leaned(["model face_lean_B_g0 %g" % AMOUNT])
        self.assertEqual(after[LISTED], before[LISTED])
        for i, (b, a) in enumerate(zip(before, after)):
            if b == 0.0 or index_node(i)[GREEN_AXIS] >= REACH:
                self.assertEqual(a, b, "node %s" % (index_node(i),))
            else:
                self.assertGreaterEqual(a, b, "node %s" % (index_node(i),))

    def test_lead_keeps_the_lean_where_blue_leads_green(self):
        _, before, after = leaned(["model face_lean_B_g0 %g" % AMOUNT, "model face_lean_lead_B 2"])
        for i, (b, a) in enumerate(zip(before, after)):
            _, g, bl = index_node(i)
            if bl <= g:
                self.assertEqual(a, b, "node %s" % (index_node(i),))
        self.assertGreater(after[node_index(16, 0, 20)], before[node_index(16, 0, 20)])

    def test_no_lean_without_knob(self):
        look, before, after = leaned([])
        self.assertEqual(face_leans(look, BLUE), [])
        self.assertEqual(after, before)


if __name__ == "__main__":
    unittest.main()
