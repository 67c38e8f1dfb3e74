"""Codes of the pinned nodes about mid grey that give the stated local slopes.

A stated slope is measured on the stored 32-bit floats, and the codes a look
can hold are n / levels written to six decimals, so the slope moves in steps
of about 16 codes' worth and only a few code pairs near the look's pins round
to the stated value. For each stated slope whose two ends the look pins, this
picks the pair that does with the smallest moves, split as evenly as the codes
allow between the two ends, so both pins stay where the look put them to within
a few codes. An end the look binds stays where it is.
"""

from codes import code_of, code_text, nearest_move_pair
from lookfile import CHANNELS
from metrics import slope_nodes, stored_slope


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

    def text(end, code, move):
        return look.fixed[end] if code is None else code_text(code + move, look.levels)

    def meets(low, high):
        slope = stored_slope(float(text(ends[1], codes[1], high)), float(text(ends[0], codes[0], low)))
        return abs(slope - stated) <= precision + 1e-12

    moves = nearest_move_pair([code is not None for code in codes], meets)
    if moves is None:
        return None
    return tuple(None if code is None else code + move for code, move in zip(codes, moves))
