"""Where a channel may leave its order along its own input: only at listed steps, by listed depths.

A look may say that a channel never falls along its own input except at a few listed
steps (`target falls_outside C r,g,b ... 0`: the own-axis falls of C that start
anywhere but at the listed nodes), how deep each listed step falls
(`target fall_at C r g b DEPTH`), and that two own-axis neighbours are equal only
where both are 0 (`target own_equal_nonzero C 0`).

A look that shapes a channel's listed falls (`model listed_falls_C 1`) dents the field
smoothly at each listed step to its depth (the mound of placed_falls.py), and at the end
sets each listed step to the code pair whose six-decimal texts differ by exactly the
stated depth and lifts every other falling step a code or so above its predecessor,
to values the table holds already where it can so the count of distinct values stays.
A level pair is a matter of a single code: one node of it moves a code apart, the later
one up or else the earlier one down, only where that keeps the step beyond it rising.
A node the look binds is never moved.
"""

from codes import code_of, code_text
from face_shoulders import with_face_shoulders
from falls import own_lines
from lookfile import CHANNELS, SIZE, STRIDES, node_index
from placed_falls import dented

MICRO = 1000000
# Codes either side of the estimate searched for an exact six-decimal fall.
FALL_REACH = 3
# Codes the near end of a listed fall may move to find one.
NEAR_REACH = 2


def listed_nodes(args):
    """Node indices of the words `r,g,b` of a falls_outside statement."""
    return {node_index(*(int(x) for x in word.split(","))) for word in args}


class OwnOrderMeasures:
    """Mixed into metrics.Measures: self.values are the channels' floats."""

    def _own_pairs(self, channel):
        v = self.values[channel]
        stride = STRIDES[channel]
        return [(v[i], v[i + stride], i) for i in range(SIZE ** 3) if (i // stride) % SIZE < SIZE - 1]

    def m_falls_outside(self, name, *nodes):
        listed = listed_nodes(nodes)
        return sum(after < before and i not in listed for before, after, i in self._own_pairs(CHANNELS.index(name)))

    def m_own_equal_nonzero(self, name):
        return sum(after == before != 0 for before, after, _ in self._own_pairs(CHANNELS.index(name)))


def states(look, kind, channel):
    return any(k == kind and args[0] == CHANNELS[channel] for k, args, _ in look.targets)


def pair_moves(look, column, line, k, free):
    """(node, code) moves that part the level pair line[k], line[k + 1] and keep the steps beyond rising."""
    before, after = line[k], line[k + 1]
    code = code_of(column[before], look.levels)
    following = code_of(column[line[k + 2]], look.levels) if k + 2 < len(line) else None
    preceding = code_of(column[line[k - 1]], look.levels) if k > 0 else None
    moves = []
    if after in free and (following is None or code + 1 < following):
        moves.append((after, code + 1))
    if before in free and code > 1 and (preceding is None or code - 1 > preceding):
        moves.append((before, code - 1))
    return moves


def settle_level_pair(look, texts, column, line, k, free):
    """Parts a level non-zero pair by a code, to a value the table holds already where it can,
    so the count of distinct values stays."""
    moves = pair_moves(look, column, line, k, free)
    held = set().union(*texts)
    moves.sort(key=lambda move: code_text(move[1], look.levels) not in held)
    for node, code in moves[:1]:
        column[node] = code_text(code, look.levels)


def settle_own_level_pairs(look, texts):
    """texts without level own-axis neighbours but where both are 0, for each channel that says so."""
    texts = [list(column) for column in texts]
    for channel, column in enumerate(texts):
        if not states(look, "own_equal_nonzero", channel):
            continue
        free = set(look.free_nodes(channel))
        for line in own_lines(channel):
            for k in range(len(line) - 1):
                if column[line[k]] == column[line[k + 1]] and float(column[line[k]]) != 0:
                    settle_level_pair(look, texts, column, line, k, free)
    return texts


def stated_depths(look, channel):
    """{near node index: stated fall} of the channel's listed own-axis steps."""
    return {node_index(*(int(x) for x in args[1:4])): value
            for kind, args, value in look.targets if kind == "fall_at" and args[0] == CHANNELS[channel]}


def shapes_listed_falls(look, channel):
    return bool(look.knob("listed_falls_" + CHANNELS[channel], 0))


def with_listed_dents(look, values, channel):
    """values dented smoothly at each listed step of a channel that shapes them, to the stated depth."""
    if not shapes_listed_falls(look, channel):
        return values
    if look.knob("listed_fall_shoulders_" + CHANNELS[channel], 0):
        return with_face_shoulders(look, values, channel, stated_depths(look, channel))
    for near, depth in sorted(stated_depths(look, channel).items()):
        values = dented(look, values, channel, (near, near + STRIDES[channel]), depth)
    return values


def micro(text):
    return round(float(text) * MICRO)


def code_falling_by(look, near_text, depth):
    """The code whose six-decimal text lies exactly depth below near_text, or None."""
    wanted = round(depth * MICRO)
    estimate = code_of(near_text, look.levels) - round(depth * look.levels)
    candidates = sorted(range(estimate - FALL_REACH, estimate + FALL_REACH + 1), key=lambda c: abs(c - estimate))
    return next((c for c in candidates if micro(near_text) - micro(code_text(c, look.levels)) == wanted), None)


def exact_falls(look, column, near, far, depth, free):
    """(near text, far text) pairs that fall exactly by depth, near moved by at most two codes,
    or as many as the look allows (`model listed_fall_reach N`)."""
    reach = int(look.knob("listed_fall_reach", NEAR_REACH))
    shifts = (0,) if near not in free else (0,) + tuple(s for k in range(1, reach + 1) for s in (k, -k))
    pairs = []
    for shift in shifts:
        near_text = code_text(code_of(column[near], look.levels) + shift, look.levels)
        code = code_falling_by(look, near_text, depth)
        if code is not None and far in free:
            pairs.append((near_text, code_text(code, look.levels)))
    return pairs


def exact_fall(look, column, near, far, depth, free, held):
    """Sets the step to its exact fall, with values the table holds already where it can,
    so the count of distinct values stays."""
    pairs = exact_falls(look, column, near, far, depth, free)
    pairs.sort(key=lambda pair: (pair[0] not in held) + (pair[1] not in held))
    for column[near], column[far] in pairs[:1]:
        pass


def least_rise_text(look, before_text, held):
    """The text of a node rising from before_text by a code, or by up to three to a held value."""
    code = code_of(before_text, look.levels)
    texts = [code_text(code + k, look.levels) for k in range(1, 4)]
    return next((text for text in texts if text in held), texts[0])


def settle_listed_falls(look, texts):
    """texts with each shaped channel falling along its own input exactly at its listed steps,
    by the stated depths, and rising by at least a code at every other step off its zeros."""
    texts = [list(column) for column in texts]
    for channel, column in enumerate(texts):
        if not shapes_listed_falls(look, channel):
            continue
        free = set(look.free_nodes(channel))
        depths = {near: round(depth * MICRO) / MICRO for near, depth in stated_depths(look, channel).items()}
        held = set().union(*texts)
        for line in own_lines(channel):
            for before, after in zip(line, line[1:]):
                if before in depths:
                    # Two listed falls in a row share a node: the second keeps the first's exact.
                    exact_fall(look, column, before, after, depths[before], free, held)
                    free = free - {after}
                elif after in free and float(column[before]) > 0 and float(column[after]) <= float(column[before]):
                    column[after] = least_rise_text(look, column[before], held)
    return texts
