"""The stated largest step between neighbours, as a limit on the field.

Where the model climbs to a bright listed corner over the last step or two of
a line, it can step further between neighbours than the look allows. Such a
line is bent instead: the nodes before a steep rise come up (and the nodes
after a steep fall are held up) until no free step is larger than the stated
one, so the climb starts earlier and stays smooth. The three axes share the
nodes, so the passes are repeated a few times. Rounding to codes leaves a few
steps a code off; those are settled on codes at the end.
"""

from codes import code_near, code_text
from counts import DEPTH_REACH, free_nodes, neighbours
from falls import STRIDES
from lookfile import SIZE

ROUNDS = 4
# The largest steps tried for one that can take the stated size exactly.
EXACT_TRIES = 200


def axis_lines(stride):
    others = [s for s in STRIDES if s != stride]
    return [[u * others[0] + v * others[1] + k * stride for k in range(SIZE)]
            for u in range(SIZE) for v in range(SIZE)]


LINES = [axis_lines(stride) for stride in STRIDES]


def capped_line(values, line, fixed, cap):
    for before, node in reversed(list(zip(line, line[1:]))):
        if before not in fixed:
            values[before] = max(values[before], values[node] - cap)
    for before, node in zip(line, line[1:]):
        if node not in fixed:
            values[node] = max(values[node], values[before] - cap)


def with_step_cap(look, values, channel):
    """values with no free step along any axis larger than the look's largest step."""
    caps = [value for kind, args, value in look.targets if kind == "largest_step" and not args]
    if not caps or not look.knob("cap_steps", 0):
        return values
    values = list(values)
    fixed = {i for (i, c) in look.fixed if c == channel}
    for _ in range(ROUNDS):
        for lines in LINES:
            for line in lines:
                capped_line(values, line, fixed, caps[0])
    return values


def node_fits(column, node, value, cap, precision):
    """Whether a node may take value with none of its steps to its neighbours past the cap."""
    return all(abs(float(column[n]) - value) <= cap + precision for n in neighbours(node))


def moved_to_step(look, column, channel, pair, cap, precision, exact):
    """Moves the free end of a step so that the step is at most the cap, or the cap itself (within
    precision) when exact, the nearest code first; whether it could."""
    free = set(free_nodes(look, channel))
    for node, other in (pair, pair[::-1]):
        if node not in free:
            continue
        anchor = float(column[other])
        direction = 1 if float(column[node]) >= anchor else -1

        def fits(code, value):
            size = abs(value - anchor)
            return (abs(size - cap) <= precision if exact else size <= cap + precision) \
                and node_fits(column, node, value, cap, precision)

        code = code_near(anchor + direction * cap, look.levels, DEPTH_REACH, fits)
        if code is not None:
            column[node] = code_text(code, look.levels)
            return True
    return False


def steps_of(column):
    return [(abs(float(column[j]) - float(column[i])), (i, j))
            for lines in LINES for line in lines for i, j in zip(line, line[1:])]


def settle_largest_step(look, texts):
    """texts with the largest step between neighbours at the stated size, where rounding to codes
    leaves a few steps a code past it or none quite at it."""
    texts = [list(column) for column in texts]
    caps = [value for kind, args, value in look.targets if kind == "largest_step" and not args]
    if not caps or not look.knob("cap_steps", 0):
        return texts
    cap, precision = caps[0], look.precisions[("largest_step", ())]
    for channel, column in enumerate(texts):
        for size, pair in steps_of(column):
            if size > cap + precision:
                moved_to_step(look, column, channel, pair, cap, precision, False)
    largest = sorted(((size, channel, pair) for channel, column in enumerate(texts) for size, pair in steps_of(column)),
                     reverse=True)
    if largest[0][0] < cap - precision:
        # Only some codes give the stated size exactly: the largest steps are tried in turn.
        for _, channel, pair in largest[:EXACT_TRIES]:
            if moved_to_step(look, texts[channel], channel, pair, cap, precision, True):
                break
    return texts
