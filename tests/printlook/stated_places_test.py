"""Every committed table keeps what its look says happens only in one place.

The `only` statements of each look (falls along an axis, the table's largest
fall or step, departures from the input's channel order, the largest turn of
hue, the colours that gain chroma) are checked on the committed generated
table, and on a small made-up field that breaks each kind of statement once, so
that a check which can never fail does not pass for a kept promise.
"""

import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PRINTLOOK = os.path.join(HERE, "..", "..", "data", "printlook")
sys.path.insert(0, os.path.join(PRINTLOOK, "generator"))

from lookfile import SIZE, Look, index_node  # noqa: E402
from places import offending_nodes  # noqa: E402

ENTRY = re.compile(r"\{(-?[0-9.e+-]+)f, (-?[0-9.e+-]+)f, (-?[0-9.e+-]+)f\}")


def generated_columns(look):
    """The committed table of a look as three channel columns of floats."""
    file_name = look.name[0].upper() + look.name[1:] + ".cpp"
    with open(os.path.join(PRINTLOOK, "generated", file_name)) as stream:
        entries = [tuple(map(float, m)) for m in ENTRY.findall(stream.read())]
    return [list(column) for column in zip(*entries)]


def made_up_columns():
    """R, G and B rising with r, g and b; R falling along r at (5, 0, 0), and the order r > g > b lost
    at (2, 1, 0). Blue's low top turns the hues of the full-strength inputs, most at (0, 16, 32)."""
    columns = [[], [], []]
    for i in range(SIZE ** 3):
        r, g, b = index_node(i)
        columns[0].append(0.5 + 0.01 * r - (0.2 if (r, g, b) == (6, 0, 0) else 0))
        columns[1].append(0.3 + 0.01 * g)
        columns[2].append(0.9 if (r, g, b) == (2, 1, 0) else 0.1 + 0.01 * b)
    return columns


# (an `only` statement's words, the nodes the made-up field breaks it at)
MADE_UP_CASES = [
    ("fall R r nowhere", [(5, 0, 0)]),
    ("fall R r r=5..5 g=0..0 b=0..0", []),
    ("fall R r nowhere in g=1..32", []),
    ("fall G g nowhere", []),
    ("depart rgb nowhere", [(2, 1, 0)]),
    ("depart rgb r=2..2 g=1..1 b=0..0", []),
    ("turn nowhere", [(0, 16, 32)]),
    ("turn r=0..0 g=16..16 b=32..32", []),
]


def one_cliff_columns():
    """R climbing along every axis, steepest along b, with a cliff of 0.1 on the blue edge
    (0, 0, b) from b = 20 on: its steepest step is there along b, and it falls most leaving
    the edge along r, equally at each of the 13 cliff nodes."""
    columns = [[], [], []]
    for i in range(SIZE ** 3):
        r, g, b = index_node(i)
        columns[0].append(0.01 * r + 0.02 * g + 0.03 * b + (0.1 if r == g == 0 and b >= 20 else 0))
        columns[1].append(0.3)
        columns[2].append(0.4)
    return columns


CLIFF = [(0, 0, b) for b in range(20, SIZE)]
# (an `only` statement's words about the largest step or fall, the nodes the cliff field breaks it at)
LARGEST_CASES = [
    ("largest_step R b r=0..0 g=0..0 b=19..19", []),
    ("largest_step R b r=0..0 g=0..0 b=18..18", [(0, 0, 19)]),
    ("largest_step G b r=0..0 g=0..0 b=19..19", [(0, 0, 19)]),
    ("largest_fall R r r=0..0 g=0..0 b=20..32", []),
    # Steps that print alike tie: a box holding all but one of them is broken at that one.
    ("largest_fall R r r=0..0 g=0..0 b=20..31", [(0, 0, 32)]),
    ("largest_fall R g r=0..0 g=0..0 b=20..32", CLIFF),
]


# Inputs up to this coordinate gain chroma in the made-up gain field; the rest lose it.
GAINING_UP_TO = 3


def gain_columns():
    """A grey with each input's offset from its mean doubled in the dark corner
    (every coordinate at most GAINING_UP_TO) and halved elsewhere."""
    columns = [[], [], []]
    for i in range(SIZE ** 3):
        node = index_node(i)
        mean = sum(node) / 3
        gain = 2.0 if max(node) <= GAINING_UP_TO else 0.5
        for channel, k in enumerate(node):
            columns[channel].append((mean + gain * (k - mean)) / (SIZE - 1))
    return columns


# (an `only gain` statement's words, the nodes the gain field breaks it at)
GAIN_CASES = [
    ("gain r=0..3 g=0..3 b=0..3", []),
    ("gain r=0..32 g=0..32 b=0..2", [(r, g, 3) for r in range(4) for g in range(4) if (r, g) != (3, 3)]),
    ("gain nowhere", [node for node in map(index_node, range(SIZE ** 3))
                      if max(node) <= GAINING_UP_TO and max(node) != min(node)]),
]


class StatedPlacesTest(unittest.TestCase):
    def test_each_kind_finds_what_breaks_it(self):
        columns = made_up_columns()
        for words, broken_at in MADE_UP_CASES:
            with self.subTest(only=words):
                self.assertEqual(offending_nodes(words.split(), columns), broken_at)

    def test_largest_steps_and_falls_are_found_with_their_ties(self):
        columns = one_cliff_columns()
        for words, broken_at in LARGEST_CASES:
            with self.subTest(only=words):
                self.assertEqual(offending_nodes(words.split(), columns), broken_at)

    def test_gains_of_chroma_are_found_outside_their_box(self):
        columns = gain_columns()
        for words, broken_at in GAIN_CASES:
            with self.subTest(only=words):
                self.assertEqual(offending_nodes(words.split(), columns), broken_at)

    def test_committed_tables_keep_their_places(self):
        looks_dir = os.path.join(PRINTLOOK, "looks")
        for file_name in sorted(os.listdir(looks_dir)):
            look = Look(os.path.join(looks_dir, file_name))
            if not look.places:
                continue
            columns = generated_columns(look)
            for words in look.places:
                with self.subTest(look=file_name, only=" ".join(words)):
                    wrong = offending_nodes(words, columns)
                    self.assertEqual(wrong, [], "%d nodes break it, the first %s" % (len(wrong), wrong[:1]))


if __name__ == "__main__":
    unittest.main()
