"""Runs along the blue input where a high red input saturates the print.

In some looks the print stops answering the blue exposure once the red one is
high: in the look's reddest planes, the entries up to a threshold of blue input
repeat one triple. It is the triple from the middle of the run, so that the run
keeps the level, and the falls along the other axes, of the entries it
replaces. The threshold peaks at a middle green, and its height is scaled
until the entries that equal their predecessor along b are as many as the look
states.
"""

from lookfile import SIZE, node_index

# The longest run the look allows: a threshold of ten repeats eleven entries.
LONGEST = 10
# Green input where the runs are longest, and how far either side they reach.
PEAK_GREEN, GREEN_REACH = 24, 24
# Bisection steps for the height of the thresholds.
STEPS = 30


def stated_repeats(look):
    for kind, args, value in look.targets:
        if kind == "own_equal_b_total":
            return int(value)
    return None


def thresholds(first_plane, height):
    """{(r, g): blue threshold} of the red planes from first_plane to the top."""
    found = {}
    for g in range(SIZE):
        green = max(0.0, 1 - ((g - PEAK_GREEN) / GREEN_REACH) ** 2)
        for r in range(first_plane, SIZE):
            found[(r, g)] = min(LONGEST, int(height * green))
    return found


def free_line(look, r, g, top):
    return not any((node_index(r, g, b), c) in look.fixed for b in range(top + 1) for c in range(3))


def with_runs(look, texts, first_plane, height):
    columns = [list(column) for column in texts]
    for (r, g), top in thresholds(first_plane, height).items():
        if top and free_line(look, r, g, top):
            source = node_index(r, g, top // 2)
            for b in range(top + 1):
                for column in columns:
                    column[node_index(r, g, b)] = column[source]
    return columns


def repeats_along_b(columns):
    triples = list(zip(*columns))
    return sum(triples[i] == triples[i + 1] for i in range(len(triples) - 1) if (i + 1) % SIZE)


def with_blue_runs(look, texts):
    """texts with the look's blue runs, as many repeats as it states."""
    first_plane = look.knob("blue_runs_from", None)
    wanted = stated_repeats(look)
    if first_plane is None or wanted is None:
        return texts
    low, high = 0.0, 4.0 * LONGEST
    for _ in range(STEPS):
        middle = (low + high) / 2
        if repeats_along_b(with_runs(look, texts, int(first_plane), middle)) < wanted:
            low = middle
        else:
            high = middle
    return with_runs(look, texts, int(first_plane), high)
