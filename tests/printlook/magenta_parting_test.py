"""Pinks and violets part at magenta, and the measures that say how far.

On a made-up field that keeps every input's hue, the parting moves pinks towards
red and violets towards blue while each colour keeps its mean and its chroma,
leaves magenta, red, blue and the grey axis as they were, and never folds the
hues over (the hue map rises everywhere). The order measures are checked on
small fields whose answers are known, and the committed table of every look
that states them keeps the shares of pinks and violets it states.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from made_up_look import LEVELS, texts_of  # noqa: E402
from magenta_parting import hue_move, parted  # noqa: E402
from overall_order import BLACK_REACH, black_shares_from  # noqa: E402
from hue import hue_position, order_of  # noqa: E402
from lookfile import SIZE, Look, index_node, node_index  # noqa: E402
from metrics import Measures  # noqa: E402
from stated_places_test import PRINTLOOK, generated_columns  # noqa: E402

PINK_SHIFT, VIOLET_SHIFT = 0.7, 0.5
# Sums of floats in a different order: a mean or a chroma kept to well under a code.
KEPT = 1e-9


def faithful(r, g, b):
    """Every input's own colour on a raised, shallower scale: each keeps its order and its hue."""
    return tuple(0.2 + 0.5 * c / (SIZE - 1) for c in (r, g, b))


def faithful_columns():
    return [list(column) for column in zip(*(faithful(*index_node(i)) for i in range(SIZE ** 3)))]


def colour_at(columns, node):
    return [column[node_index(*node)] for column in columns]


def output_position(colour, node):
    """The hue position of a colour's offset from the made-up grey at its node's lightness."""
    grey = faithful(*(sum(node) / 3,) * 3)
    return hue_position([c - g for c, g in zip(colour, grey)])


class PartingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.before = faithful_columns()
        cls.after = parted(cls.before, PINK_SHIFT, VIOLET_SHIFT, black_shares_from(0.0, BLACK_REACH))

    def test_hue_map_rises_everywhere(self):
        positions = [3 + k / 600 for k in range(1801)]
        moved = [p + hue_move(p, PINK_SHIFT, VIOLET_SHIFT) for p in positions]
        falls = [(p, q) for p, q, m, n in zip(positions, positions[1:], moved, moved[1:]) if n <= m]
        self.assertEqual(falls, [], "the hue map folds over between these positions")

    def test_each_colour_keeps_its_mean_and_chroma(self):
        for i in range(SIZE ** 3):
            before = [column[i] for column in self.before]
            after = [column[i] for column in self.after]
            with self.subTest(node=index_node(i)):
                self.assertAlmostEqual(sum(after), sum(before), delta=KEPT)
                self.assertAlmostEqual(max(after) - min(after), max(before) - min(before), delta=KEPT)

    def test_pinks_turn_towards_red_and_violets_towards_blue(self):
        # (input, which way its hue moves: +1 towards red, -1 towards blue, 0 not at all)
        cases = [((24, 4, 16), 1), ((30, 0, 22), 1), ((16, 4, 24), -1), ((22, 0, 30), -1),
                 ((24, 4, 24), 0), ((32, 0, 0), 0), ((0, 0, 32), 0), ((12, 12, 12), 0), ((0, 32, 8), 0)]
        for node, way in cases:
            with self.subTest(node=node):
                move = output_position(colour_at(self.after, node), node) - hue_position(node)
                if way == 0:
                    for after, before in zip(colour_at(self.after, node), colour_at(self.before, node)):
                        self.assertAlmostEqual(after, before, delta=KEPT)
                else:
                    self.assertGreater(way * move, 0.1)


def columns_from(field):
    return [[float(t) for t in column] for column in texts_of(field)]


class BlackSharesTest(unittest.TestCase):
    def test_turn_comes_in_between_start_and_reach(self):
        # (node, its share of the turn with the tint kept to node 5 and the turn full from node 10)
        cases = [((0, 0, 0), 0.0), ((5, 2, 0), 0.0), ((3, 10, 1), 1.0), ((32, 0, 0), 1.0), ((0, 0, 7), None)]
        shares = black_shares_from(5.0, 10.0)
        for node, share in cases:
            with self.subTest(node=node):
                got = shares[node_index(*node)]
                if share is None:
                    self.assertTrue(0 < got < 1)
                else:
                    self.assertEqual(got, share)


class OrderMeasuresTest(unittest.TestCase):
    def test_largest_kept_counts_inputs_with_one_largest_channel(self):
        # Blue lifted above the others wherever red leads: only red-led inputs lose their lead.
        def field(r, g, b):
            red_leads = r > g and r > b
            return (0.3 + 0.01 * r, 0.3 + 0.01 * g, 0.9 if red_leads else 0.3 + 0.01 * b)

        measures = Measures(texts_of(field), LEVELS)
        leads = [index_node(i) for i in range(SIZE ** 3) if index_node(i).count(max(index_node(i))) == 1]
        red_leads = sum(node[0] == max(node) for node in leads)
        self.assertAlmostEqual(measures.m_largest_kept(), 100.0 * (len(leads) - red_leads) / len(leads))

    def test_pinks_that_depart_are_counted_with_their_middle_channel(self):
        # Pinks with b at least 4 above g turn orange (green in the middle); the others keep their order.
        def field(r, g, b):
            if order_of((r, g, b)) == "rbg" and b - g >= 4:
                return (0.8, 0.6, 0.4)
            return faithful(r, g, b)

        measures = Measures(texts_of(field), LEVELS)
        pinks = [index_node(i) for i in range(SIZE ** 3) if order_of(index_node(i)) == "rbg"]
        kept = sum(node[2] - node[1] < 4 for node in pinks)
        self.assertAlmostEqual(measures.m_order_kept_share_in("rbg"), kept / len(pinks))
        self.assertEqual(measures.m_most_departed_with_middle("rbg", "G"), 1)
        self.assertEqual(measures.m_most_departed_with_middle("rbg", "B"), 0)
        # No violet departs: none of nothing is no majority.
        self.assertEqual(measures.m_most_departed_with_middle("brg", "G"), 0)


class CommittedTablesTest(unittest.TestCase):
    def test_stated_shares_of_pinks_and_violets_hold(self):
        kinds = {"order_kept_share_in", "most_departed_with_middle"}
        looks = [Look(os.path.join(PRINTLOOK, "looks", f)) for f in sorted(os.listdir(os.path.join(PRINTLOOK, "looks")))
                 if f.endswith(".look")]
        stated = [(look, kind, args, value) for look in looks for kind, args, value in look.targets if kind in kinds]
        self.assertTrue(stated, "no look states how its pinks and violets keep their order")
        for look, kind, args, value in stated:
            measures = Measures([["%.6f" % v for v in column] for column in generated_columns(look)], look.levels)
            with self.subTest(look=look.name, kind=kind, args=args):
                self.assertLessEqual(abs(measures.measure(kind, args) - value),
                                     look.precisions[(kind, tuple(args))] + 1e-12)


if __name__ == "__main__":
    unittest.main()
