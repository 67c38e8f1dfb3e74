"""A channel's edge line turned down at its dip's start, where a look states it sinks from there.

A made-up red field climbs on its edge line two steps past the stated dip's
start before it sinks. With `model sink_from_dip_start` the edge line falls at
every step of the dip and climbs everywhere else, its bound nodes keep their
values, and every fall of the channel lies in the stated box; without the knob
the edge line keeps the model's climb.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from dips import with_dip  # noqa: E402
from falls import own_lines  # noqa: E402
from lookfile import SIZE, index_node, node_index  # noqa: E402
from made_up_look import written_look  # noqa: E402

RED = 0
START, END = 13, 18
REACHES = (6, 7)


def late_dipping_red(node):
    """A red that climbs along r, less off the edge, with a dip about r = 18.5 fading with g and b."""
    r, g, b = index_node(node)
    fade = math.exp(-(g * g + b * b) / 30)
    return 0.3 + 0.01 * r + 0.002 * (g + b) - 0.08 * fade * math.exp(-(r - 18.5) ** 2 / 5)


def look_with(directory, sinking):
    lines = ["value %d 0 0 R %.6f" % (r, late_dipping_red(node_index(r, 0, 0))) for r in (START, END)]
    lines += ["dips R %d %d %d %d" % ((START, END) + REACHES), "model spread_dip 1"]
    if sinking:
        lines.append("model sink_from_dip_start 1")
    return written_look(directory, lines)


def edge_steps(values):
    edge = [values[node_index(r, 0, 0)] for r in range(SIZE)]
    return [b - a for a, b in zip(edge, edge[1:])]


def falls_outside_box(values):
    """(r, g, b) of every fall along r that starts outside the stated box."""
    falls = []
    for line in own_lines(RED):
        for a, b in zip(line, line[1:]):
            r, g, blue = index_node(a)
            inside = START <= r < END and g <= REACHES[0] and blue <= REACHES[1]
            if values[b] < values[a] and not inside:
                falls.append((r, g, blue))
    return falls


class DipStartTest(unittest.TestCase):
    def setUp(self):
        self.raw = [late_dipping_red(i) for i in range(SIZE ** 3)]
        # The model's edge line must climb past the dip's start, or nothing is tried.
        self.assertGreater(edge_steps(self.raw)[START], 0)

    def test_edge_sinks_at_every_step_of_the_dip(self):
        with tempfile.TemporaryDirectory() as directory:
            look = look_with(directory, sinking=True)
            shaped = with_dip(look, self.raw, RED)
        steps = edge_steps(shaped)
        self.assertTrue(all(steps[k] < 0 for k in range(START, END)), steps[START:END])
        self.assertTrue(all(steps[k] > 0 for k in range(SIZE - 1) if not START <= k < END))
        self.assertEqual([shaped[i] for (i, _) in look.fixed], [self.raw[i] for (i, _) in look.fixed])
        self.assertEqual(falls_outside_box(shaped), [])

    def test_without_the_knob_the_edge_keeps_its_climb(self):
        with tempfile.TemporaryDirectory() as directory:
            shaped = with_dip(look_with(directory, sinking=False), self.raw, RED)
        self.assertEqual(edge_steps(shaped)[:END], edge_steps(self.raw)[:END])


if __name__ == "__main__":
    unittest.main()
