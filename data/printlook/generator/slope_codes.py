"""Codes of the pinned nodes about mid grey that give the stated local slopes.

A stated slope is measured on the stored 32-bit floats, and the codes a look
can hold are n / levels written to six decimals, so the slope moves in steps
of about 16 codes' worth and only a few code pairs near the look's pins round
to the stated value. For each stated slope whose two ends the look pins, this
picks the pair that does with the smallest moves, split as evenly as the codes
allow between the two ends, so both pins stay where the look put them to within
a few codes. An end the look binds stays where it is.
"""

from codes import code_of, code_text
from lookfile import CHANNELS
from metrics import slope_nodes, stored_slope

# Codes a pinned end may move; a pair that meets a stated slope lies within a
# few codes of any pair that misses it only by the six-decimal rounding.
REACH = 8


def with_slope_codes(look):
    """The look with the pins at the ends of its stated slopes moved to codes that
    meet them (a look switches it on with `model slope_codes 1`)."""
    if not look.knob("slope_codes", 0):
        return look
    for kind, args, stated in look.targets:
        if kind == "slope":
            _fit_slope(look, CHANNELS.index(args[0]), args[1], stated, look.precisions[(kind, tuple(args))])
    return look


def _fit_slope(look, channel, axis, stated, precision):
    ends = [(node, channel) for node in slope_nodes(axis)]
    if not all(end in look.pins or end in look.fixed for end in ends):
        return
    codes = [code_of(look.pins[end], look.levels) if end in look.pins else None for end in ends]
    pair = _nearest_pair(look, ends, codes, stated, precision)
    # A pin that already meets its slope keeps the look's own text.
    if pair is None or pair == tuple(codes):
        return
    for end, code in zip(ends, pair):
        if code is not None:
            look.pins[end] = code_text(code, look.levels)


def _nearest_pair(look, ends, codes, stated, precision):
    """The (below, above) codes meeting the slope, the smallest largest move first."""

    def moves(code):
        return [0] if code is None else range(-REACH, REACH + 1)

    def text(end, code, move):
        return look.fixed[end] if code is None else code_text(code + move, look.levels)

    candidates = []
    for low in moves(codes[0]):
        for high in moves(codes[1]):
            slope = stored_slope(float(text(ends[1], codes[1], high)), float(text(ends[0], codes[0], low)))
            if abs(slope - stated) <= precision + 1e-12:
                candidates.append(((max(abs(low), abs(high)), abs(low) + abs(high), low, high), low, high))
    if not candidates:
        return None
    _, low, high = min(candidates)
    return tuple(None if code is None else code + move for code, move in zip(codes, (low, high)))
