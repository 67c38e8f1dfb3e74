"""Where a table's colours gain most chroma and where its ramps from black peak.

On a made-up field whose colours near the grey axis gain far more chroma than
the rest and whose ramp from black to yellow peaks late, the gain ceiling and
the ramp easing put both where a look says; the measures find a place only
where it is held alone. Every committed table meets the places its look states.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# made_up_look puts the generator on the path.
from made_up_look import written_look  # noqa: E402
from chroma import GAIN_KNEE, cap_chroma_gain, chroma_gain  # noqa: E402
from lookfile import SIZE, Look, index_node, node_index  # noqa: E402
from metrics import Measures  # noqa: E402
from ramp_peak import ramp_chromas, ramp_peaks, with_ramp_peaks  # noqa: E402
from stated_places_test import PRINTLOOK, generated_columns  # noqa: E402

CEILING = 1.3
YELLOW_PEAK = 20
# The made-up yellow ramp peaks here before easing.
LATE_PEAK = 26


def field(r, g, b):
    """A grey of the mean input with each input's offset from it scaled by the
    output's gain of chroma: high near the grey axis; past LATE_PEAK the ramp
    from black to yellow loses chroma again."""
    mean = (r + g + b) / 3 / (SIZE - 1)
    spread = (max(r, g, b) - min(r, g, b)) / (SIZE - 1)
    gain = 0.8 + 0.8 * math.exp(-12 * spread)
    lightness = (r + g) / 2
    if lightness > LATE_PEAK:
        gain *= LATE_PEAK / lightness * (1 - 0.02 * (lightness - LATE_PEAK))
    return tuple(0.2 + 0.5 * mean + gain * (c / (SIZE - 1) - mean) for c in (r, g, b))


def columns_of(function):
    colours = [function(*index_node(i)) for i in range(SIZE ** 3)]
    return [[colour[c] for colour in colours] for c in range(3)]


def gains(columns):
    return {i: chroma_gain([column[i] for column in columns], index_node(i))
            for i in range(SIZE ** 3) if len(set(index_node(i))) > 1}


class ColourPlacesTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.columns = columns_of(field)

    def tearDown(self):
        self.directory.cleanup()

    def test_gain_saturates_under_the_ceiling_and_low_gains_stay(self):
        look = written_look(self.directory.name, ["model chroma_gain_ceiling %g" % CEILING])
        before = gains(self.columns)
        after = gains(cap_chroma_gain(look, self.columns, {}))
        self.assertGreater(max(before.values()), CEILING)
        self.assertLess(max(after.values()), CEILING)
        low = [i for i, gain in before.items() if gain <= GAIN_KNEE * CEILING]
        # Only rounding of the easing's arithmetic separates an untouched gain from its start.
        self.assertTrue(all(abs(after[i] - before[i]) < 1e-12 for i in low))

    def test_ramp_eased_to_peak_at_the_stated_node(self):
        look = written_look(self.directory.name, ["target ramp_chroma_peak yellow %d" % YELLOW_PEAK,
                                                  "model ramp_peak_fall 0.004"])
        self.assertEqual(ramp_peaks(self.columns, "yellow"), [LATE_PEAK])
        eased = with_ramp_peaks(look, self.columns, {})
        self.assertEqual(ramp_peaks(eased, "yellow"), [YELLOW_PEAK])
        chromas = ramp_chromas(eased, "yellow")
        self.assertTrue(all(a > b for a, b in zip(chromas[YELLOW_PEAK:], chromas[YELLOW_PEAK + 1:])))
        self.assertEqual(chromas[:YELLOW_PEAK + 1], ramp_chromas(self.columns, "yellow")[:YELLOW_PEAK + 1])

    def test_places_count_only_when_held_alone(self):
        texts = [["%.6f" % v for v in column] for column in self.columns]
        measures = Measures(texts, 65535)
        self.assertEqual(measures.m_ramp_chroma_peak("yellow"), LATE_PEAK)
        # The made-up field is symmetric in its inputs: its largest gain is held at
        # several nodes and so nowhere alone, until one node gains a little more.
        largest = max(gains(measures.values).values())
        holders = [i for i, gain in gains(measures.values).items() if gain == largest]
        self.assertGreater(len(holders), 1)
        self.assertTrue(math.isnan(measures.m_max_chroma_gain_at(*index_node(holders[0]))))
        raised = [list(column) for column in texts]
        top = max(range(3), key=lambda c: measures.values[c][holders[0]])
        raised[top][holders[0]] = "%.6f" % (measures.values[top][holders[0]] + 0.001)
        measured = Measures(raised, 65535)
        self.assertEqual(measured.m_max_chroma_gain_at(*index_node(holders[0])), max(gains(measured.values).values()))
        tied = [list(column) for column in texts]
        for c in range(3):
            tied[c][node_index(LATE_PEAK + 1, LATE_PEAK + 1, 0)] = tied[c][node_index(LATE_PEAK, LATE_PEAK, 0)]
        self.assertTrue(math.isnan(Measures(tied, 65535).m_ramp_chroma_peak("yellow")))

    def test_committed_tables_hold_their_stated_places(self):
        looks_dir = os.path.join(PRINTLOOK, "looks")
        for file_name in sorted(os.listdir(looks_dir)):
            look = Look(os.path.join(looks_dir, file_name))
            stated = [(kind, args, value) for kind, args, value in look.targets
                      if kind in ("ramp_chroma_peak", "max_chroma_gain_at")]
            if not stated:
                continue
            columns = generated_columns(look)
            measures = Measures([["%.6f" % v for v in column] for column in columns], look.levels)
            for kind, args, value in stated:
                with self.subTest(look=file_name, target=" ".join([kind] + args)):
                    got = measures.measure(kind, args)
                    self.assertLessEqual(abs(got - value), look.precisions[(kind, tuple(args))] + 1e-12, got)


if __name__ == "__main__":
    unittest.main()
