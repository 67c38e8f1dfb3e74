"""Stated slice ends kept against values carried a few codes past them, on a made-up table.

G's slice g = 16 has its stated least value at a listed node. Free nodes of the
slice that later passes left a code or two below it are moved one code inside
the end; one left far below is a shape the model lacks and stays, as does one
whose move would turn a step along g over. Without the knob nothing moves.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from codes import code_of, code_text  # noqa: E402
from lookfile import node_index  # noqa: E402
from slice_ends import LONGEST_MOVE, settle_slice_ends  # noqa: E402

END_NODE = (0, 16, 0)
END_CODE = 24000


def field(r, g, b):
    # G rises along g everywhere and, in the slice g = 16, with r and b from END_CODE up.
    return 0.3, END_CODE / LEVELS + 0.01 * (g - 16) + 0.002 * (r + b), 0.3


# (node, codes below the end it is put at, whether the settle moves it inside the end)
CASES = [
    ((1, 16, 0), 2, True),
    ((0, 16, 3), LONGEST_MOVE, True),
    ((5, 16, 5), LONGEST_MOVE + 6, False),
]


def settled(knobs, below=0):
    texts = texts_of(field)
    for node, codes, _ in CASES:
        texts[1][node_index(*node)] = code_text(END_CODE - codes, LEVELS)
    # A node whose own-axis neighbour lies where its move would lift it over.
    texts[1][node_index(9, 17, 9)] = code_text(END_CODE - 1, LEVELS)
    texts[1][node_index(9, 16, 9)] = code_text(END_CODE - below, LEVELS)
    lines = ["entry %d %d %d 0.3 %s 0.3" % (END_NODE + (code_text(END_CODE, LEVELS),)),
             "target slice_min G g 16 %s" % code_text(END_CODE, LEVELS)] + knobs
    with tempfile.TemporaryDirectory() as directory:
        look = written_look(directory, lines)
    return texts, settle_slice_ends(look, texts)


class SliceEndsTest(unittest.TestCase):
    def test_values_a_few_codes_past_the_end_move_inside_it(self):
        _, result = settled(["model settle_slice_ends 1"])
        for node, codes, moved in CASES:
            with self.subTest(node=node):
                code = code_of(result[1][node_index(*node)], LEVELS)
                self.assertEqual(code, END_CODE + 1 if moved else END_CODE - codes)

    def test_a_move_that_would_turn_an_own_axis_step_stays_undone(self):
        _, result = settled(["model settle_slice_ends 1"], below=2)
        self.assertEqual(code_of(result[1][node_index(9, 16, 9)], LEVELS), END_CODE - 2)

    def test_without_the_knob_nothing_moves(self):
        texts, result = settled([])
        self.assertEqual(result, texts)


if __name__ == "__main__":
    unittest.main()
