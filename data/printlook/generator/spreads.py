"""Stated spreads of a channel across one plane, settled on codes.

A look may state how far a channel ranges over the plane where its own input
is at one level. Listed nodes usually hold one end of that range; where a few
free values dip or peak a little past the other end, they are drawn in to it,
so the plane flattens only where it overshoots.
"""

from codes import code_near, code_text
from counts import MOST_MOVES, inside_bounds, moved_across, within_move
from lookfile import CHANNELS, SIZE, index_node


def plane_nodes(channel, level):
    return [i for i in range(SIZE ** 3) if index_node(i)[channel] == level]


def end_code(look, channel, held, stated, precision, sign):
    """The code whose text lies the stated spread from the held end, or None."""
    return code_near(held - sign * stated, look.levels, 2,
                     lambda code, value: abs(abs(held - value) - stated) <= precision
                     and inside_bounds(look, channel, code))


def draw_in(look, column, channel, nodes, stated, precision, sign):
    """Draws the values past one end of the stated spread in to it; whether it could.
    sign is 1 to draw the lowest values up to the highest less the spread, -1 for the reverse."""
    values = {i: float(column[i]) for i in nodes}
    held = max(values.values()) if sign > 0 else min(values.values())
    code = end_code(look, channel, held, stated, precision, sign)
    if code is None:
        return False
    end = float(code_text(code, look.levels))
    past = [i for i in nodes if sign * (end - values[i]) > 0]
    free = set(look.free_nodes(channel))
    if len(past) > MOST_MOVES or not free.issuperset(past) or not within_move(look, column, past, code):
        return False
    moved_across(column, past, code, look.levels)
    return True


def settle_spread(look, column, channel, level, stated, precision):
    nodes = plane_nodes(channel, level)
    values = [float(column[i]) for i in nodes]
    if max(values) - min(values) - stated <= precision:
        return
    for sign in (1, -1):
        if draw_in(look, column, channel, nodes, stated, precision, sign):
            return


def settle_spreads(look, texts):
    """texts with each stated plane spread met where a few free values overshoot it."""
    texts = [list(column) for column in texts]
    for kind, args, stated in look.targets:
        if kind == "cross_spread":
            channel = CHANNELS.index(args[0])
            precision = look.precisions[(kind, tuple(args))]
            settle_spread(look, texts[channel], channel, int(args[1]), stated, precision)
    return texts
