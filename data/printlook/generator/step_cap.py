"""The stated largest step between neighbours, as a limit on the field.

Where the model climbs to a bright listed corner over the last step or two of
a line, it can step further between neighbours than the look allows. Such a
line is bent instead: the nodes before a steep rise come up (and the nodes
after a steep fall are held up) until no free step is larger than the stated
one, so the climb starts earlier and stays smooth. The three axes share the
nodes, so the passes are repeated a few times. Rounding to codes leaves a few
steps a code off; those are settled on codes at the end.
"""

from codes import code_near, code_of, code_text
from counts import DEPTH_REACH
from falls import own_lines
from lookfile import SIZE, node_index
from move_guard import keeps_step_kinds, neighbours, own_axis
from steepest_climb import climb_place

ROUNDS = 4
# The largest steps tried for one that can take the stated size exactly.
EXACT_TRIES = 200
# Where the look places its largest step, every other step is held this many codes
# under it, so that no rounding or settling later makes one as large.
PLACED_MARGIN_CODES = 2


# Every line of the grid along r, g and b.
LINES = [own_lines(channel) for channel in range(3)]


def capped_line(values, line, fixed, cap, lowered, placed):
    # Compared in place rather than through max and min (the same values, the same ties):
    # every finishing of every shaping trial caps every line.
    for before, node in reversed(list(zip(line, line[1:]))):
        if before not in fixed and (before, node) != placed:
            low = values[node] - cap
            if low > values[before]:
                values[before] = low
    for before, node in zip(line, line[1:]):
        if node not in fixed and (before, node) != placed:
            low = values[before] - cap
            if low > values[node]:
                values[node] = low
            if lowered:
                # A rise out of a bound node cannot start earlier: the line beyond comes down.
                high = values[before] + cap
                if high < values[node]:
                    values[node] = high


def stated_caps(look):
    """(lines, cap, precision) for each stated largest step: one over every axis (`model cap_steps`),
    or one per axis (`model cap_steps_along`), lines beyond bound rises then coming down too."""
    if look.knob("cap_steps", 0):
        caps = [value for kind, args, value in look.targets if kind == "largest_step" and not args]
        if caps:
            return [([line for lines in LINES for line in lines], caps[0], look.precisions[("largest_step", ())])]
    if look.knob("cap_steps_along", 0):
        return [(LINES["rgb".index(args[0])], value, look.precisions[(kind, tuple(args))])
                for kind, args, value in look.targets if kind == "largest_step_along"]
    return []


def placed_pair(look):
    """(channel, (near, far)) of the step the look places its largest step at, or None."""
    place = climb_place(look)
    if place is None:
        return None
    channel, axis, node = place
    near = node_index(*node)
    return channel, (near, near + SIZE ** (2 - axis))


def with_step_cap(look, values, channel):
    """values with no free step along any axis larger than the look's largest step."""
    caps = stated_caps(look)
    if not caps:
        return values
    values = list(values)
    fixed = look.fixed_nodes(channel)
    lowered = bool(look.knob("cap_steps_along", 0))
    # Per axis, a code inside the cap, so that rounding leaves no step past it: the
    # nodes of such a step may be held along another axis, where settling cannot move them.
    margin = 1.0 / look.levels if lowered else 0.0
    placed = placed_pair(look)
    if placed is not None:
        margin = PLACED_MARGIN_CODES / look.levels
    pair = placed[1] if placed is not None and placed[0] == channel else None
    for _ in range(ROUNDS):
        for lines, cap, _ in caps:
            for line in lines:
                capped_line(values, line, fixed, cap - margin, lowered, pair)
    return values


def nearby_values(column, node):
    """The values of a node and of its neighbours: all that a move of the node is weighed against."""
    return {n: float(column[n]) for n in [node] + neighbours(node)}


def node_fits(nearby, node, value, limits):
    """Whether a node may take value with none of its steps to its neighbours past their axis's
    limit (a stride with no limit stated is free)."""
    return all(abs(nearby[n] - value) <= limits.get(abs(n - node), float("inf")) for n in neighbours(node))


def moved_to_step(look, column, channel, pair, cap, precision, exact, limits):
    """Moves the free end of a step so that the step is at most the cap, or the cap itself (within
    precision) when exact, the nearest code first; whether it could."""
    free = set(look.free_nodes(channel))
    # Caps per axis come with counts of falls along each channel's own axis, settled before.
    per_axis = bool(look.knob("cap_steps_along", 0))
    for node, other in (pair, pair[::-1]):
        if node not in free:
            continue
        nearby = nearby_values(column, node)
        anchor = nearby[other]
        direction = 1 if nearby[node] >= anchor else -1

        def fits(code, value):
            size = abs(value - anchor)
            return (abs(size - cap) <= precision if exact else size <= cap + precision) \
                and node_fits(nearby, node, value, limits) \
                and (not per_axis or keeps_step_kinds(nearby, node, value, own_axis(channel)))

        code = code_near(anchor + direction * cap, look.levels, DEPTH_REACH, fits)
        if code is not None:
            column[node] = code_text(code, look.levels)
            return True
    return False


def steps_of(column, lines):
    return [(abs(float(column[j]) - float(column[i])), (i, j))
            for line in lines for i, j in zip(line, line[1:])]


def settle_largest_step(look, texts):
    """texts with the largest step between neighbours at the stated size, where rounding to codes
    leaves a few steps a code past it or none quite at it."""
    texts = [list(column) for column in texts]
    caps = stated_caps(look)
    limits = {stride: cap + precision for lines, cap, precision in caps for stride in line_strides(lines)}
    for lines, cap, precision in caps:
        settle_cap(look, texts, lines, cap, precision, limits)
    return texts


def line_strides(lines):
    return {line[1] - line[0] for line in lines}


def settle_cap(look, texts, lines, cap, precision, limits):
    placed = placed_pair(look)
    if placed is not None:
        settle_placed_cap(look, texts, lines, cap, precision, limits, placed)
        return
    for channel, column in enumerate(texts):
        for size, pair in steps_of(column, lines):
            if size > cap + precision:
                moved_to_step(look, column, channel, pair, cap, precision, False, limits)
    largest = sorted(((size, channel, pair) for channel, column in enumerate(texts)
                      for size, pair in steps_of(column, lines)), reverse=True)
    if largest[0][0] < cap - precision:
        # Only some codes give the stated size exactly: the largest steps are tried in turn.
        for _, channel, pair in largest[:EXACT_TRIES]:
            if moved_to_step(look, texts[channel], channel, pair, cap, precision, True, limits):
                break


def settle_placed_cap(look, texts, lines, cap, precision, limits, placed):
    """Every step but the placed one a millionth or more under the cap as the values are written,
    and the placed one at the cap."""
    under = cap - 2 * precision
    # The float residue of a six-decimal difference, no more.
    residue = precision / 100
    strict = {stride: under + residue for stride in limits}
    for channel, column in enumerate(texts):
        for size, pair in steps_of(column, lines):
            if size > under + residue and (channel, pair) != placed:
                moved_to_step(look, column, channel, pair, under, residue, False, strict)
    channel, pair = placed
    settle_placed_step(look, texts[channel], channel, pair, cap, precision, limits, under + residue)


def settle_placed_step(look, column, channel, pair, cap, precision, limits, other_limit):
    """The placed step at the cap. Only some codes of one end give the cap against the other's
    text, so the near end may first shift by a few codes, its other steps kept under the cap."""
    near, far = pair
    original = column[near]
    code = code_of(original, look.levels)
    free = set(look.free_nodes(channel))
    for shift in sorted(range(-DEPTH_REACH, DEPTH_REACH + 1), key=abs):
        if shift and near not in free:
            break
        column[near] = code_text(code + shift, look.levels)
        nearby = nearby_values(column, near)
        others_under = all(abs(nearby[n] - nearby[near]) <= other_limit for n in neighbours(near) if n != far)
        if (shift == 0 or others_under) and moved_to_step(look, column, channel, (far, near), cap, precision,
                                                          True, limits):
            return
    column[near] = original
