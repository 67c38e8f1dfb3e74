"""Plateaus along b on a made-up look's red, low-blue side, and the settling of identical neighbours.

Every channel falls along b in the reddest planes, so a plateau there shows as
whole repeated triples. The plateaus give as many identical neighbours as the
look states, the longest run lies on the peak line alone, a lower first plane
moves repeats from the reddest lines to less red ones, a plateau meets the
field it leaves at its threshold, and bound nodes keep their values. Bridged
along green, the plateaus' levels rise with green as the field does, and each
line catches up with the field a few nodes past its threshold. A few
pairs identical by chance are parted by a code each, and nothing else the
report measures moves.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import LEVELS, texts_of, written_look  # noqa: E402
from blue_plateaus import plateau_field, with_blue_plateaus  # noqa: E402
from codes import code_of  # noqa: E402
from identical_settle import settle_identical  # noqa: E402
from lookfile import SIZE, node_index  # noqa: E402
from metrics import Measures  # noqa: E402

LONGEST, PEAK_GREEN, FIRST_PLANE = 6, 20, 16
# Nodes along b over which a bridged plateau line catches up with the field.
CATCH_UP = 3
# Enough identical neighbours that the plateaus climb over several lines along g.
BRIDGED_IDENTICAL = 200
KNOBS = ["model plateau_longest %d" % LONGEST, "model plateau_green %d" % PEAK_GREEN,
         "model plateau_from %d" % FIRST_PLANE]
# Entries of a line with a plateau that the look binds.
BOUND = (32, PEAK_GREEN - 2, 1)
BOUND_ENTRY = "entry %d %d %d 0.700000 0.400000 0.300000" % BOUND


def field(r, g, b):
    # A dip along b, and a ripple so that no two bends are alike and a code's move shows in none of
    # the ranked ones.
    dip = 0.004 * (b - 12) ** 2 + 0.003 * math.sin(1.3 * r + 0.7 * g + 0.9 * b)
    return 0.2 + 0.015 * r + dip, 0.1 + 0.01 * g + dip, 0.1 + 0.005 * b + 0.002 * r + dip


def steep_green_field(r, g, b):
    # G climbs with green about as fast as a level read at a climbing threshold walks down the dip.
    dip = 0.0007 * (b - 12) ** 2
    return 0.2 + 0.015 * r + dip, 0.1 + 0.02 * g + dip, 0.1 + 0.005 * b + 0.002 * r + dip


def plateaued(look, values):
    return [with_blue_plateaus(look, column) for column in values]


def floats(texts):
    return [[float(t) for t in column] for column in texts]


def runs(texts):
    """Lengths of the runs of identical triples along b, by line (r, g)."""
    triples = list(zip(*texts))
    lengths = {}
    for i in range(SIZE ** 3 - 1):
        if (i + 1) % SIZE and triples[i] == triples[i + 1]:
            key = (i // (SIZE * SIZE), (i // SIZE) % SIZE)
            lengths[key] = lengths.get(key, 0) + 1
    return lengths


class BluePlateausTest(unittest.TestCase):
    def test_plateaus_make_the_stated_identical_neighbours(self):
        with tempfile.TemporaryDirectory() as directory:
            for stated, lines in ((60, []), (90, [BOUND_ENTRY])):
                with self.subTest(stated=stated, lines=lines):
                    look = written_look(directory, KNOBS + lines + ["target equal_neighbours %d" % stated])
                    values = floats(texts_of(field))
                    for (i, c), text in look.fixed.items():
                        values[c][i] = float(text)
                    texts = [["%.6f" % v for v in column] for column in plateaued(look, values)]
                    self.assertEqual(Measures(texts, LEVELS).m_equal_neighbours(), stated)
                    lengths = runs(texts)
                    self.assertEqual([key for key, n in lengths.items() if n == LONGEST], [(32, PEAK_GREEN)])
                    self.assertTrue(all(r > FIRST_PLANE for r, _ in lengths))
                    for (i, c), text in look.fixed.items():
                        self.assertEqual(texts[c][i], text)

    def test_lower_first_plane_moves_repeats_to_less_red_lines(self):
        reddest = (28, 32, 0, SIZE - 1)
        counted = []
        with tempfile.TemporaryDirectory() as directory:
            for first in (FIRST_PLANE, FIRST_PLANE - 1.5):
                knobs = KNOBS[:-1] + ["model plateau_from %g" % first, "target equal_neighbours 60"]
                texts = [["%.6f" % v for v in column]
                         for column in plateaued(written_look(directory, knobs), floats(texts_of(field)))]
                measures = Measures(texts, LEVELS)
                self.assertEqual(measures.m_equal_neighbours(), 60)
                in_reddest = measures.m_equal_along_b_in(*reddest)
                self.assertEqual(in_reddest, sum(n for (r, _), n in runs(texts).items() if r >= reddest[0]))
                counted.append(in_reddest)
        self.assertLess(counted[1], counted[0])

    def test_plateau_meets_the_field_at_its_threshold(self):
        with tempfile.TemporaryDirectory() as directory:
            look = written_look(directory, KNOBS + ["target equal_neighbours 60"])
            values = floats(texts_of(field))
            held = plateaued(look, values)
            for (r, g), tau in plateau_field(look).items():
                below = int(tau)
                start, end = (values[0][node_index(r, g, b)] for b in (below, below + 1))
                # The level lies between the two nodes around the threshold, so no step is added.
                self.assertLessEqual(min(start, end), held[0][node_index(r, g, 0)])
                self.assertLessEqual(held[0][node_index(r, g, 0)], max(start, end))
                self.assertEqual(held[0][node_index(r, g, below + 1)], end)

    def test_bridged_levels_rise_with_green_and_catch_up_with_the_field(self):
        with tempfile.TemporaryDirectory() as directory:
            stated = ["target equal_neighbours %d" % BRIDGED_IDENTICAL]
            plain = written_look(directory, KNOBS + stated)
            bridged = written_look(directory, KNOBS + stated + ["model plateau_catch_up %d" % CATCH_UP])
            values = floats(texts_of(steep_green_field))
            for look, falls in ((plain, True), (bridged, False)):
                with self.subTest(bridged=not falls):
                    held = plateaued(look, values)
                    texts = [["%.6f" % v for v in column] for column in held]
                    self.assertEqual(Measures(texts, LEVELS).m_equal_neighbours(), BRIDGED_IDENTICAL)
                    # G rises along g in the field; read at the threshold, it walks down the dip along b.
                    green = [[held[1][node_index(r, g, 0)] for g in range(PEAK_GREEN + 1)] for r in range(SIZE)]
                    self.assertEqual(any(row[g + 1] < row[g] for row in green for g in range(PEAK_GREEN)), falls)
            held = plateaued(bridged, values)
            for (r, g), tau in plateau_field(bridged).items():
                for b in range(int(tau + CATCH_UP) + 1, SIZE):
                    i = node_index(r, g, b)
                    self.assertEqual([column[i] for column in held], [column[i] for column in values])

    def test_chance_pairs_parted_by_a_code(self):
        with tempfile.TemporaryDirectory() as directory:
            texts = texts_of(field)
            chance = Measures(texts, LEVELS).m_equal_neighbours()
            # Two pairs at the dip's bottom, where a copy makes no step stand out.
            for r, g in ((5, 9), (20, 7)):
                for c in range(3):
                    texts[c][node_index(r, g, 13)] = texts[c][node_index(r, g, 12)]
            look = written_look(directory, ["target equal_neighbours %d" % chance])
            before = Measures(texts, LEVELS)
            settled = settle_identical(look, texts)
            after = Measures(settled, LEVELS)
            self.assertEqual(after.m_equal_neighbours(), chance)
            for kind, args in (("falls", ("R",)), ("falls", ("G",)), ("falls", ("B",)), ("largest_step", ()),
                               ("max_second_diff", ()), ("max_chroma", ())):
                self.assertEqual(after.measure(kind, args), before.measure(kind, args), kind)
            moved = [abs(code_of(a, LEVELS) - code_of(b, LEVELS))
                     for new, old in zip(settled, texts) for a, b in zip(new, old)]
            self.assertEqual(sorted(moved)[-3:], [0, 1, 1])


if __name__ == "__main__":
    unittest.main()
