"""How the look moves colours that leave mid grey towards a primary or secondary.

A ray leaves mid grey (16, 16, 16) towards red as (16 + 2m, 16 - m, 16 - m), towards
cyan as (16 - 2m, 16 + m, 16 + m), and likewise for the other four hues. Its node at
step m changes the input by a spread (largest minus smallest channel) of 3m/32;
the output's change from the mid-grey output has a spread of its own. A look may
state their ratio (`target saturation DIRECTION m RATIO`) and how far the
output's change turns from the input's hue (`target hue_turn_max DIRECTION DEGREES`:
the largest turn over the steps 1, 2, 4 and 8, positive towards the higher hue
angle; `target hue_turn_within DIR,DIR,... DEGREES`: the largest turn either way
over those directions). A hue is the angle of (R - (G + B) / 2, (G - B) sqrt(3) / 2):
red 0, yellow 60, green 120, cyan 180, blue 240, magenta 300 degrees.

The look pins the ray nodes' colours. A ratio is stated to six decimals, finer
than the codes go, so the pins at a ray node's largest and smallest change move
by the fewest codes that give the stated ratio (`model ray_codes 1`), as the
slope pins do (slope_codes.py).
"""

import math

from codes import code_of, code_text, nearest_move_pair
from hue import plane
from lookfile import SIZE, node_index

MID = (SIZE - 1) // 2
DIRECTIONS = {"red": (2, -1, -1), "green": (-1, 2, -1), "blue": (-1, -1, 2),
              "cyan": (-2, 1, 1), "magenta": (1, -2, 1), "yellow": (1, 1, -2)}
STEPS = (1, 2, 4, 8)


def ray_node(direction, m):
    return tuple(MID + m * d for d in DIRECTIONS[direction])


def input_spread(m):
    return 3 * m / (SIZE - 1)


def change(colour, mid):
    return [c - g for c, g in zip(colour, mid)]


def saturation(colour, mid, m):
    """Spread of the output's change from mid grey over the input's."""
    moved = change(colour, mid)
    return (max(moved) - min(moved)) / input_spread(m)


def hue(v):
    x, y = plane(v)
    return math.degrees(math.atan2(y, x)) % 360


def hue_turn(colour, mid, direction):
    """Degrees from the input's hue to the output change's, positive towards the higher angle."""
    return (hue(change(colour, mid)) - hue(DIRECTIONS[direction]) + 180) % 360 - 180


class RayMeasures:
    """Mixed into metrics.Measures."""

    def _ray_colour(self, direction, m):
        return self.triple(node_index(*ray_node(direction, m)))

    def _ray_turns(self, direction):
        mid = self.triple(node_index(MID, MID, MID))
        return [hue_turn(self._ray_colour(direction, m), mid, direction) for m in STEPS]

    def m_saturation(self, direction, m):
        return saturation(self._ray_colour(direction, int(m)), self.triple(node_index(MID, MID, MID)), int(m))

    def m_hue_turn_max(self, direction):
        return max(self._ray_turns(direction))

    def m_hue_turn_within(self, directions):
        return max(abs(turn) for direction in directions.split(",") for turn in self._ray_turns(direction))


def with_ray_codes(look):
    """The look with each stated ratio's ray pins moved to codes that meet it."""
    if not look.knob("ray_codes", 0):
        return look
    for kind, args, stated in look.targets:
        if kind == "saturation":
            _fit_ray(look, args[0], int(args[1]), stated, look.precisions[(kind, tuple(args))])
    return look


def _node_texts(look, node):
    """The look's texts of a node's three channels, pinned or bound, or None where one is free."""
    i = node_index(*node)
    texts = [look.pins.get((i, c), look.fixed.get((i, c))) for c in range(3)]
    return None if None in texts else texts


def _fit_ray(look, direction, m, stated, precision):
    node = ray_node(direction, m)
    texts, mid = _node_texts(look, node), _node_texts(look, (MID, MID, MID))
    if texts is None or mid is None:
        return
    mid = [float(t) for t in mid]
    moved = change([float(t) for t in texts], mid)
    ends = [moved.index(max(moved)), moved.index(min(moved))]
    # An end the look binds or zeroes stays where it is.
    movable = [(node_index(*node), c) in look.pins and float(texts[c]) > 0 for c in ends]
    best = _nearest_moves(look, texts, mid, m, ends, movable, stated, precision)
    for c, move in zip(ends, best or ()):
        if move:
            look.pins[(node_index(*node), c)] = code_text(code_of(texts[c], look.levels) + move, look.levels)


def _nearest_moves(look, texts, mid, m, ends, movable, stated, precision):
    """(move of the largest change, move of the smallest) meeting the ratio, smallest first."""

    def meets(high, low):
        colour = [float(t) for t in texts]
        for c, move in zip(ends, (high, low)):
            colour[c] = float(code_text(code_of(texts[c], look.levels) + move, look.levels))
        return abs(saturation(colour, mid, m) - stated) <= precision + 1e-12

    return nearest_move_pair(movable, meets)
