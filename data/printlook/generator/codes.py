"""Values as codes: the six-decimal texts the tables hold."""

import functools
import struct

FLOAT_STEP = struct.unpack("f", struct.pack("f", 1 / 65535))[0]


def float32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


@functools.lru_cache(maxsize=None)
def code_text(n, levels):
    """Six-decimal text of code n: 65535-level looks form n * (float)(1/65535) in single precision."""
    value = float32(n * FLOAT_STEP) if levels == 65535 else n / levels
    return "%.6f" % value


def code_of(text, levels):
    return round(float(text) * levels)


def code_near(value, levels, reach, accept):
    """The code within reach of value whose text accept(code, text value) takes, nearest first,
    or None."""
    centre = value * levels
    candidates = sorted(range(round(centre) - reach, round(centre) + reach + 1), key=lambda c: abs(c - centre))
    return next((code for code in candidates if accept(code, float(code_text(code, levels)))), None)


# Codes a pinned value may move to meet a stated measure of two values (a slope, a ratio):
# a pair that meets it lies within a few codes of any pair that misses it only by the
# six-decimal rounding.
PAIR_REACH = 8


def nearest_move_pair(movable, meets, reach=PAIR_REACH):
    """(first, second) code moves, each within reach where movable and 0 where not, for which
    meets(first, second) holds: the smallest largest move first, then the smallest total; or None."""
    moves = [range(-reach, reach + 1) if free else [0] for free in movable]
    candidates = [(max(abs(first), abs(second)), abs(first) + abs(second), first, second)
                  for first in moves[0] for second in moves[1] if meets(first, second)]
    return min(candidates)[2:] if candidates else None


def smallest_free_code(look, channel):
    """The least code of a positive value at a node the look leaves free: where
    the look places its smallest positive value, no other node may hold it."""
    if channel not in look.positive:
        return 1
    code = round(look.positive[channel] * look.levels)
    placed = any(c == channel and round(float(v) * look.levels) == code
                 for (_, c), v in {**look.fixed, **look.chosen()}.items())
    return code + 1 if placed else code
