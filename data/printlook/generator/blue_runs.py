"""Runs along the blue input where a high red input saturates the print.

In some looks the print stops answering the blue exposure once the red one is
high: in the look's reddest planes, the entries up to a threshold of blue input
repeat one triple. It is the triple from the middle of the run, so that the run
keeps the level, and the falls along the other axes, of the entries it
replaces. The threshold peaks at a middle green, and its height is scaled
until the entries that equal their predecessor along b are as many as the look
states. Where the look states its longest run, that line reaches it, every
other stays shorter, and the lines about it are eased (run_ease.py).
"""

import copy

from counts import settle_counts
from lookfile import SIZE, node_index
from run_ease import stated_longest_run, with_eased_runs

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


def green_weight(g):
    return max(0.0, 1 - ((g - PEAK_GREEN) / GREEN_REACH) ** 2)


def thresholds(first_plane, height):
    """{(r, g): blue threshold} of the red planes from first_plane to the top."""
    return {(r, g): min(LONGEST, int(height * green_weight(g)))
            for g in range(SIZE) for r in range(first_plane, SIZE)}


def with_longest(look, tops):
    """tops with the look's stated longest run, every other run shorter."""
    longest = stated_longest_run(look)
    if longest is None:
        return tops
    return {**{key: min(top, longest[2] - 1) for key, top in tops.items()}, longest[:2]: longest[2]}


def free_line(look, r, g, top):
    return not any((node_index(r, g, b), c) in look.fixed for b in range(top + 1) for c in range(3))


def with_runs(look, texts, tops):
    columns = [list(column) for column in texts]
    for (r, g), top in tops.items():
        if top and free_line(look, r, g, top):
            source = node_index(r, g, top // 2)
            for b in range(top + 1):
                for column in columns:
                    column[node_index(r, g, b)] = column[source]
    return columns


def repeats_along_b(columns):
    triples = list(zip(*columns))
    return sum(triples[i] == triples[i + 1] for i in range(len(triples) - 1) if (i + 1) % SIZE)


def trimmed(look, tops, surplus):
    """tops with the surplus repeats taken off the runs farthest from the peak green."""
    tops = dict(tops)
    longest = stated_longest_run(look)
    outermost = sorted((key for key, top in tops.items() if top and (longest is None or key != longest[:2])),
                       key=lambda key: (green_weight(key[1]), key))
    for key in outermost[:surplus]:
        tops[key] -= 1
    return tops


def run_nodes(columns):
    triples = list(zip(*columns))
    pairs = [(i, i + 1) for i in range(len(triples) - 1) if (i + 1) % SIZE and triples[i] == triples[i + 1]]
    return {i for pair in pairs for i in pair}


def settled_beside_runs(look, texts):
    """texts with the stated counts settled again, every run kept whole: a run
    repeats one triple where the entries it replaces rose along r, so it adds falls."""
    if look.knob("blue_runs_from", None) is None or stated_repeats(look) is None:
        return texts
    held = copy.copy(look)
    runs = run_nodes(texts)
    held.local_values = {**look.local_values, **{(i, c): texts[c][i] for i in runs for c in range(3)}}
    return settle_counts(held, texts)


def with_blue_runs(look, texts):
    """texts with the look's blue runs, as many repeats as it states, and the counts they moved settled."""
    first_plane = look.knob("blue_runs_from", None)
    wanted = stated_repeats(look)
    if first_plane is None or wanted is None:
        return texts
    low, high = 0.0, 4.0 * LONGEST
    for _ in range(STEPS):
        middle = (low + high) / 2
        if repeats_along_b(with_runs(look, texts, thresholds(int(first_plane), middle))) < wanted:
            low = middle
        else:
            high = middle
    # The bisection stops at the first height reaching the count; whole runs
    # overshoot it by a few repeats, and the stated longest run by a few more.
    tops = with_longest(look, thresholds(int(first_plane), high))
    surplus = repeats_along_b(with_runs(look, texts, tops)) - wanted
    tops = trimmed(look, tops, surplus)
    columns = with_runs(look, texts, tops)
    if stated_longest_run(look) is not None:
        columns = with_eased_runs(look, texts, columns, tops, lambda r, g, top: free_line(look, r, g, top))
    return settled_beside_runs(look, columns)
