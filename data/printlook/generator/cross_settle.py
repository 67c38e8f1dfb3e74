"""Stated counts and depths of a channel's falls along another axis, settled on codes.

Shaped along the other axis, a channel comes within a few dozen falls and a
code or two of the stated ones; the later passes and the rounding to codes
leave that much over. The few still on the wrong side are settled here: the
node after the shallowest step of the wrong kind crosses the value before it by
a code, and the deepest fall's lower end takes the stated depth (or, where a look
switches it on and no lower end can, the deepest fall's upper end). A move is only
made where every other step of the node keeps its kind and the node stays on
its side of the black and white entries, so no other count moves.
"""

from codes import code_of, code_text
from counts import inside_bounds
from falls import own_lines
from lookfile import CHANNELS, SIZE, STRIDES, WHITE, index_node
from move_guard import neighbours, same_side, sign

# The farthest a node moves to turn a step or take a depth, in codes: unseen in any picture.
REACH = 8


def settle_cross_falls(look, texts):
    """texts with each switched-on count and depth of falls along another axis met."""
    texts = [list(column) for column in texts]
    for kind, args, stated in look.targets:
        channel = CHANNELS.index(args[0]) if kind in ("falls_cross", "largest_fall_cross") else None
        if channel is None or not look.knob("settle_cross_falls_%s_%s" % tuple(args), 0):
            continue
        settle = settle_count if kind == "falls_cross" else settle_depth
        settle(look, texts[channel], channel, "rgb".index(args[1]), stated)
    return texts


def settle_cross_falls_after_bends(look, texts):
    """settle_cross_falls again where a look asks (`model cross_falls_after_bends 1`): easing
    the sharpest bends moves a few nodes across a neighbour's level and can turn a step."""
    return settle_cross_falls(look, texts) if look.knob("cross_falls_after_bends", 0) else texts


def axis_steps(codes, axis):
    return [(codes[after] - codes[before], before, after)
            for line in own_lines(axis) for before, after in zip(line, line[1:])]


def may_take(look, codes, channel, node, code, turned):
    """Whether a node may take code: free, in bounds, on its side of the black and white entries,
    and every step to a neighbour but the turned one keeping its kind."""
    if not inside_bounds(look, channel, code) or abs(code - codes[node]) > REACH:
        return False
    if not all(same_side(codes[node], code, codes[end]) for end in (0, WHITE)):
        return False
    return all(same_side(codes[node], code, codes[other]) for other in neighbours(node) if other != turned)


def settle_count(look, column, channel, axis, stated):
    codes = [code_of(t, look.levels) for t in column]
    steps = axis_steps(codes, axis)
    missing = int(stated) - sum(step < 0 for step, _, _ in steps)
    free = set(look.free_nodes(channel))
    # More falls: the shallowest rises fall by a code; fewer: the shallowest falls rise by one.
    wrong = sorted((s for s in steps if (s[0] > 0 if missing > 0 else s[0] < 0)), key=lambda s: abs(s[0]))
    shift = -1 if missing > 0 else 1
    touched = set()
    for _, before, after in wrong:
        if missing == 0:
            break
        code = codes[before] + shift
        if after in free and not {before, after} & touched and may_take(look, codes, channel, after, code, before):
            codes[after] = code
            column[after] = code_text(code, look.levels)
            touched |= {before, after}
            missing -= sign(missing)


def settle_depth(look, column, channel, axis, stated):
    """The deepest fall along the axis made the stated one by moving its lower end."""
    codes = [code_of(t, look.levels) for t in column]
    precision = look.precisions[("largest_fall_cross", (CHANNELS[channel], "rgb"[axis]))]
    free = set(look.free_nodes(channel))
    falls = sorted((s for s in axis_steps(codes, axis) if s[0] < 0), key=lambda s: s[0])
    if not falls or any(s[0] < 0 and depth_of(column, s, codes[s[2]], look) > stated + precision for s in falls):
        return
    if abs(depth_of(column, falls[0], codes[falls[0][2]], look) - stated) <= precision:
        # The stated fall is there already (a look may bind both its ends): a second
        # one as deep would tie with it.
        return
    for fall in falls[:16]:
        _, before, after = fall
        if after not in free:
            continue
        for move in sorted(range(-REACH, REACH + 1), key=abs):
            code = codes[after] + move
            if abs(depth_of(column, fall, code, look) - stated) <= precision \
                    and may_take(look, codes, channel, after, code, before) \
                    and not falls_deeper_after(look, column, codes, axis, after, code, stated + precision):
                codes[after] = code
                column[after] = code_text(code, look.levels)
                return
    if look.knob("settle_cross_fall_top_%s_%s" % (CHANNELS[channel], "rgb"[axis]), 0):
        settle_depth_at_top(look, column, codes, channel, falls[0], stated, precision)


def settle_depth_at_top(look, column, codes, channel, fall, stated, precision):
    """The deepest fall made the stated one by raising its upper end: codes are about 15 in the
    sixth decimal apart, so where no code of the lower end gives the depth, one of the upper end may."""
    _, before, after = fall
    if before not in set(look.free_nodes(channel)):
        return
    for move in range(REACH + 1):
        code = codes[before] + move
        depth = float(code_text(code, look.levels)) - float(column[after])
        if abs(depth - stated) <= precision and may_take(look, codes, channel, before, code, after):
            codes[before] = code
            column[before] = code_text(code, look.levels)
            return


def depth_of(column, step, code, look):
    return float(column[step[1]]) - float(code_text(code, look.levels))


def falls_deeper_after(look, column, codes, axis, node, code, deepest):
    if index_node(node)[axis] == SIZE - 1:
        return False
    following = node + STRIDES[axis]
    return float(code_text(code, look.levels)) - float(column[following]) > deepest
