"""Stated counts settled on codes.

The remap and the falls shaping bring each channel to the stated counts of
values above the white entry's, of zeros and of falls and level steps along its
own axis, but the later passes and the rounding to codes carry a few values
across the line. Those few are settled here, on codes: the free values nearest
the line on the wrong side cross it by the least step that does, so nothing
else moves.
"""

from codes import code_of, code_text, smallest_free_code
from fall_places import in_box, placed_box
from falls import own_lines
from lookfile import CHANNELS, WHITE
from move_guard import AFTER, BEFORE, keeps_step_kinds, neighbours, own_axis

# More misses than this are a shape the model lacks, not rounding.
MOST_MOVES = 16
# The farthest a value is moved across a line, in codes.
LONGEST_MOVE = 64
# The farthest either end of a fall moves to take the stated depth, in codes.
DEPTH_REACH = 3


def inside_bounds(look, channel, code):
    """Whether a free value may take code: only listed or chosen nodes reach the stated extremes."""
    low, high = look.bounds.get(channel, (0.0, 1.0))
    return (low <= 0 or code > round(low * look.levels)) and code < round(high * look.levels)


def within_move(look, column, nodes, code):
    """Whether every node's value is close enough to code to be moved onto it."""
    return all(abs(code_of(column[i], look.levels) - code) <= LONGEST_MOVE for i in nodes)


def moved_across(column, nodes, code, levels):
    for i in nodes:
        column[i] = code_text(code, levels)


def settle_above_white(look, column, channel, stated):
    codes = [code_of(t, look.levels) for t in column]
    white = codes[WHITE]
    missing = stated - sum(c > white for c in codes)
    if not 0 < abs(missing) <= MOST_MOVES:
        return
    near = [i for i in look.free_nodes(channel) if abs(codes[i] - white) <= LONGEST_MOVE]
    if missing > 0:
        if not inside_bounds(look, channel, white + 1):
            return
        below = sorted((i for i in near if codes[i] <= white), key=lambda i: -codes[i])
        moved_across(column, below[:missing], white + 1, look.levels)
    else:
        above = sorted((i for i in near if codes[i] > white), key=lambda i: codes[i])
        moved_across(column, above[:-missing], white, look.levels)


def settle_zeros(look, column, channel, stated):
    codes = [code_of(t, look.levels) for t in column]
    missing = stated - sum(c == 0 for c in codes)
    if not 0 < abs(missing) <= MOST_MOVES:
        return
    least = smallest_free_code(look, channel)
    free = look.free_nodes(channel)
    if missing > 0:
        # The smallest values at the edge of the zero region join it.
        edge = [i for i in free if 0 < codes[i] <= LONGEST_MOVE and any(codes[j] == 0 for j in neighbours(i))]
        moved_across(column, sorted(edge, key=lambda i: codes[i])[:missing], 0, look.levels)
    else:
        # The zeros whose neighbours come closest to zero leave it.
        def nearest(i):
            return min((codes[j] for j in neighbours(i) if codes[j] > 0), default=None)

        edge = [i for i in free if codes[i] == 0 and nearest(i) is not None and nearest(i) <= LONGEST_MOVE]
        moved_across(column, sorted(edge, key=nearest)[:-missing], least, look.levels)


def own_steps(codes, channel):
    """(step in codes, node before, node after) of every step along the channel's own axis."""
    return [(codes[after] - codes[before], before, after)
            for line in own_lines(channel) for before, after in zip(line, line[1:])]


def settle_steps(look, column, channel, codes, candidates, shift, moves_wanted):
    """The node after each candidate step takes the code before it plus shift, until enough have."""
    free = set(look.free_nodes(channel))
    least = smallest_free_code(look, channel)
    touched = set()
    moves = 0
    for _, before, after in candidates:
        code = codes[before] + shift
        if moves == moves_wanted:
            break
        # The step into after changes kind on purpose; the one out of it must keep its own.
        if after not in free or {before, after} & touched or code < least or codes[after] == 0 \
                or not inside_bounds(look, channel, code) or crosses_black(look, channel, codes, after, code) \
                or not keeps_step_kinds(codes, after, code, own_axis(channel), (AFTER,)):
            continue
        codes[after] = code
        column[after] = code_text(code, look.levels)
        touched |= {before, after}
        moves += 1


def crosses_black(look, channel, codes, node, code):
    """Whether a move carries a value across the black level of a channel whose count
    below it is stated: that count is settled before and must stay."""
    stated = any(kind == "below_floor" and args[0] == CHANNELS[channel] for kind, args, _ in look.targets)
    return stated and (codes[node] < codes[0]) != (code < codes[0])


def settle_falls(look, column, channel, stated):
    codes = [code_of(t, look.levels) for t in column]
    box = placed_box(look, channel)
    if box is not None:
        # Falls the later passes left outside the look's box level out; only steps inside it change kind.
        outside = [s for s in own_steps(codes, channel) if -LONGEST_MOVE <= s[0] < 0 and not in_box(s[1], box)]
        settle_steps(look, column, channel, codes, sorted(outside, key=lambda s: -s[0]), 0, len(outside))
    every_step = own_steps(codes, channel)
    steps = [s for s in every_step if box is None or in_box(s[1], box)]
    missing = stated - sum(step < 0 for step, _, _ in every_step)
    # Falls of a single code are rounding ripples: levelling them takes out no shape, however many.
    # A look whose field ripples by a few codes may count those falls so too (`model ripple_codes`).
    ripples = sum(-look.knob("ripple_codes", 1) <= step < 0 for step, _, _ in steps)
    # A look whose model leans after its falls were shaped may settle a few dozen
    # falls, each by a few codes.
    if not (0 < abs(missing) <= look.knob("fall_moves", MOST_MOVES) or 0 < -missing <= ripples):
        return
    if missing > 0:
        # The shallowest rises become the shallowest falls.
        candidates = sorted((s for s in steps if 0 <= s[0] <= LONGEST_MOVE), key=lambda s: s[0])
        settle_steps(look, column, channel, codes, candidates, -1, missing)
    else:
        # The shallowest falls level out.
        candidates = sorted((s for s in steps if -LONGEST_MOVE <= s[0] < 0), key=lambda s: -s[0])
        settle_steps(look, column, channel, codes, candidates, 0, -missing)


def settle_own_equal(look, column, channel, stated):
    codes = [code_of(t, look.levels) for t in column]
    steps = own_steps(codes, channel)
    missing = stated - sum(step == 0 for step, _, _ in steps)
    # Level steps are rounding coincidences: a look whose values were bowed after
    # their shape was set may settle a few dozen of them, each by a code.
    if not 0 < abs(missing) <= look.knob("level_step_moves", MOST_MOVES):
        return
    if missing > 0:
        # The shallowest rises level out.
        candidates = sorted((s for s in steps if 0 < s[0] <= LONGEST_MOVE), key=lambda s: s[0])
        settle_steps(look, column, channel, codes, candidates, 0, missing)
    else:
        # Level steps rise by one code.
        settle_steps(look, column, channel, codes, [s for s in steps if s[0] == 0], 1, -missing)


def fall_of(column, before, code, levels):
    return float(column[before]) - float(code_text(code, levels))


def keeps_outer_steps(look, codes, channel, first, last, deepest):
    """Whether the step into a fall's first node and the step out of its last keep their kinds, and
    fall no deeper than deepest, when those nodes take their new codes ((node, code) pairs)."""
    (before, code_before), (after, code_after) = first, last
    own = own_axis(channel)
    if not (keeps_step_kinds(codes, before, code_before, own, (BEFORE,))
            and keeps_step_kinds(codes, after, code_after, own, (AFTER,))):
        return False

    def value(code):
        return float(code_text(code, look.levels))

    # The depth is measured on the written texts, as the report measures it.
    falls = [value(codes[j]) - value(code_before) for j in neighbours(before, own, (BEFORE,))] + \
        [value(code_after) - value(codes[j]) for j in neighbours(after, own, (AFTER,))]
    return all(fall <= deepest for fall in falls)


def depth_moves(reach):
    """(before, after) code moves of a fall up to reach codes, the smallest first."""
    moves = [(b, a) for b in range(-reach, reach + 1) for a in range(-reach, reach + 1)]
    return sorted(moves, key=lambda m: (abs(m[0]) + abs(m[1]), m))


def reach_depth(look, column, channel, codes, fall, stated, precision, reach=DEPTH_REACH):
    """Moves the two ends of a fall by up to reach codes so that it falls by the stated depth; whether it could."""
    _, before, after = fall
    free = set(look.free_nodes(channel))
    least = smallest_free_code(look, channel)
    for move_before, move_after in depth_moves(reach):
        if (move_before and before not in free) or (move_after and after not in free):
            continue
        code_before, code_after = codes[before] + move_before, codes[after] + move_after
        depth = float(code_text(code_before, look.levels)) - float(code_text(code_after, look.levels))
        # Six-decimal texts hide a code: only some pairs of codes fall by the stated depth.
        if abs(depth - stated) > precision or min(code_before, code_after) < least \
                or not all(inside_bounds(look, channel, c) for c in (code_before, code_after)) \
                or not keeps_outer_steps(look, codes, channel, (before, code_before), (after, code_after),
                                         stated + precision):
            continue
        for node, code in ((before, code_before), (after, code_after)):
            codes[node] = code
            column[node] = code_text(code, look.levels)
        return True
    return False


def hold_lines(look, column, channel, codes, deepest, reach):
    """Raises free nodes by up to reach codes, from the start of each own-axis line,
    so that no step falls deeper than deepest."""
    free = set(look.free_nodes(channel))
    for line in own_lines(channel):
        for before, after in zip(line, line[1:]):
            code = codes[after]
            while after in free and fall_of(column, before, code, look.levels) > deepest \
                    and code - codes[after] < reach:
                code += 1
            if code != codes[after] and inside_bounds(look, channel, code):
                codes[after] = code
                column[after] = code_text(code, look.levels)


def deepest_falls(column, channel, codes, levels):
    falls = [s for s in own_steps(codes, channel) if s[0] < 0]
    return sorted(falls, key=lambda s: -fall_of(column, s[1], codes[s[2]], levels))


def settle_largest_fall(look, column, channel, stated, precision):
    """The deepest own-axis fall made the stated one where a few codes miss it."""
    codes = [code_of(t, look.levels) for t in column]
    falls = deepest_falls(column, channel, codes, look.levels)
    deeper = [s for s in falls if fall_of(column, s[1], codes[s[2]], look.levels) > stated + precision]
    # A few falls may be taken up or down by a few dozen codes: so small a dent stays unseen.
    if len(deeper) <= MOST_MOVES:
        deeper = [s for s in deeper
                  if not reach_depth(look, column, channel, codes, s, stated, precision, LONGEST_MOVE)]
    # Many falls a code or two too deep are the rounding of a held-up dip, not a shape;
    # a few deeper ones may be held up as far as they may be moved.
    reach = LONGEST_MOVE if len(deeper) <= MOST_MOVES else DEPTH_REACH
    if deeper and all(fall_of(column, s[1], codes[s[2]], look.levels) - stated <= reach / look.levels
                      for s in deeper):
        held, held_codes = list(column), list(codes)
        hold_lines(look, held, channel, held_codes, stated + precision, reach)
        # A hold that cannot take every fall up to the stated depth only shifts the channel.
        deepest = deepest_falls(held, channel, held_codes, look.levels)[0]
        if fall_of(held, deepest[1], held_codes[deepest[2]], look.levels) <= stated + precision:
            column[:], codes[:] = held, held_codes
    falls = deepest_falls(column, channel, codes, look.levels)
    if falls and fall_of(column, falls[0][1], codes[falls[0][2]], look.levels) < stated - precision:
        for fall in falls[:MOST_MOVES]:
            if reach_depth(look, column, channel, codes, fall, stated, precision, LONGEST_MOVE):
                break


SETTLERS = {"above_white": settle_above_white, "zeros": settle_zeros, "falls": settle_falls,
            "own_equal": settle_own_equal}


def settle_counts(look, texts):
    """texts with the stated counts and deepest falls met where only rounding misses them."""
    texts = [list(column) for column in texts]
    for kind, args, stated in look.targets:
        if kind in SETTLERS:
            channel = CHANNELS.index(args[0])
            SETTLERS[kind](look, texts[channel], channel, int(stated))
        elif kind == "largest_fall":
            channel = CHANNELS.index(args[0])
            settle_largest_fall(look, texts[channel], channel, stated, look.precisions[(kind, tuple(args))])
    return texts
