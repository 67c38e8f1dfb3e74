"""The look's longest blue run, and the easing of the entries about it.

A run repeats one triple where the print stops answering the blue exposure;
past its end the print answers again. A run longer than its neighbours' ends
where they already answer, so copying one triple over it would leave a step
along b at its end and a crease across r and g beside it. Instead the run
is a flat stretch of a smooth response along b: the blue input is mapped
through a curve that holds still up to the run's last node and then catches
up with the model over a few nodes, leaving it with the model's own slope.
The lines around it take a share of that curve that fades with their
distance from the run (a bell over r and g), so their runs keep their length
but the entries past them lean towards the long run's and no crease appears.
"""

import math

from codes import code_text
from lookfile import SIZE, node_index

# Nodes along b over which the curve catches up with the model after the run.
CATCH_UP = 8
# The long run holds the model's triple from this share of the way along it:
# raised from the middle, where a plain run reads, it moves the entries it
# covers least, the shorter run it replaces as well as the nodes past that run.
LEVEL_SHARE = 0.75
# Shares below this leave a line as it was: the easing has faded out there.
LEAST_SHARE = 0.01


def stated_longest_run(look):
    """(r, g, last b) of the run along b the look states as its longest, or None."""
    for kind, args, value in look.targets:
        if kind == "longest_run_b":
            r, g, first = (int(a) for a in args)
            if first != 0:
                raise ValueError("%s: a run along b starts where the blue input is least" % look.path)
            return r, g, int(value) - 1
    return None


def catch_up(b, end, level, width):
    """The blue input the eased line reads at node b: level up to end, then a
    cubic that leaves level flat and meets the identity with its slope at end + width."""
    if b <= end:
        return level
    if b >= end + width:
        return float(b)
    x = (b - end) / width
    rise = end + width - level
    return level + (3 * x * x - 2 * x ** 3) * rise + (x ** 3 - x * x) * width


def copied_run(b, top):
    """The blue input a plain run of top + 1 entries reads: its middle node, then the model."""
    return float(top // 2) if b <= top else float(b)


def share(look, r, g, peak):
    reach = look.knob("run_ease_reach", 0.0)
    distance = (r - peak[0]) ** 2 + (g - peak[1]) ** 2
    weight = math.exp(-distance / reach ** 2) if reach else float(distance == 0)
    return weight if weight >= LEAST_SHARE else 0.0


def along_b(values, position):
    """A channel's line along b read between nodes (Catmull-Rom, ends held)."""
    k = min(int(position), SIZE - 2)
    t = position - k
    p0, p1, p2, p3 = (values[min(max(j, 0), SIZE - 1)] for j in (k - 1, k, k + 1, k + 2))
    return p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)))


def eased_line(look, texts, columns, r, g, positions):
    """Writes the line's entries read from the model (texts) at the eased positions over columns."""
    for c, column in enumerate(columns):
        line = [float(texts[c][node_index(r, g, b)]) for b in range(SIZE)]
        for b, position in enumerate(positions):
            i = node_index(r, g, b)
            column[i] = texts[c][i] if position == b else code_text(
                round(along_b(line, position) * look.levels), look.levels)


def with_eased_runs(look, texts, columns, tops, free):
    """columns (the plain runs) with the stated longest run and its neighbourhood eased."""
    peak = stated_longest_run(look)
    columns = [list(column) for column in columns]
    level = LEVEL_SHARE * peak[2]
    # The planes below the runs lean too, so that the runs' first plane does not rise alone.
    for r, g in ((r, g) for r in range(SIZE) for g in range(SIZE)):
        weight, top = share(look, r, g, peak), tops.get((r, g), 0)
        if not weight or not free(r, g, max(top, peak[2]) + CATCH_UP):
            continue
        positions = [(1 - weight) * copied_run(b, top) + weight * catch_up(b, peak[2], level, CATCH_UP)
                     for b in range(SIZE)]
        eased_line(look, texts, columns, r, g, positions)
    return columns
