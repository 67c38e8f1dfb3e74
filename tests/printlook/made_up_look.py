"""Made-up looks for the settling tests: a table from a smooth field, a look file from its lines."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "printlook",
                                "generator"))

from codes import code_text  # noqa: E402
from lookfile import SIZE, Look, index_node  # noqa: E402
from metrics import Measures  # noqa: E402

LEVELS = 65535


def texts_of(field):
    """The table's written values, channel by channel, of field(r, g, b) -> (R, G, B) on codes."""
    columns = [[], [], []]
    for i in range(SIZE ** 3):
        for c, value in enumerate(field(*index_node(i))):
            columns[c].append(code_text(round(value * LEVELS), LEVELS))
    return columns


def written_look(directory, lines):
    """The look read back from a description of the given lines after its table and levels."""
    path = os.path.join(directory, "made_up.look")
    with open(path, "w") as stream:
        stream.write("\n".join(["table printLookMadeUp", "levels %d" % LEVELS] + lines) + "\n")
    return Look(path)


def fitted_pins(lines, fit):
    """(the look of the given lines after fit, its pins before)."""
    with tempfile.TemporaryDirectory() as directory:
        look = written_look(directory, lines)
        before = dict(look.pins)
        return fit(look), before


class FieldTableCase(unittest.TestCase):
    """Tests on the table of a made-up field (the class's `field`), with a folder for their looks."""

    @classmethod
    def setUpClass(cls):
        cls.texts = texts_of(cls.field)
        cls.measures = Measures(cls.texts, LEVELS)
        cls.directory = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.directory.cleanup()

    def count(self, kind, args=()):
        return self.measures.measure(kind, args)
