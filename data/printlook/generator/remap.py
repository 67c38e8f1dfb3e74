"""Monotone remaps that move a channel's values towards its stated distribution.

A stated quantile, count above or below a level, or count of zeros names the
value at one rank of the channel's sorted values. A monotone cubic through those
(current, wanted) pairs moves every value by its rank alone, so colours keep their
order within the channel while the distribution takes the stated shape. The
bound nodes are then pulled back to their values by compactly supported bumps,
so near-neutral colours keep the grey tone curve and the remap acts on the rest.
A remap comes in gradually with the distance from the grey axis: where it moved
the bound grey nodes too, pulling them back would leave a ridge along the whole
axis, a line that any near-neutral gradient crosses.
"""

import functools
import math

from floor_box import ranks_under_floor
from lookfile import CHANNELS, SIZE, index_node, node_index
from model import solve
from tone import ToneCurve

# Reach of a bound node's pull on its neighbours, in grid steps.
REACH = 4
# Distance from the grey axis, in grid steps, over which a remap comes in fully.
GREY_REACH = 8


def split_value(ordered, below):
    """A value with `below` of the ordered values under it and the rest above."""
    if below <= 0:
        return ordered[0]
    if below >= len(ordered):
        return ordered[-1]
    return (ordered[below - 1] + ordered[below]) / 2


def free_zeros(look, channel):
    """How many zeros of a channel the look states beyond the ones it lists."""
    stated = [value for kind, args, value in look.targets if kind == "zeros" and args[0] == CHANNELS[channel]]
    return int(stated[0]) - len(look.zero_cells[channel]) if stated else 0


def rank_pairs(look, channel, raw, ordered):
    """(value at a rank now, value stated for that rank) for each stated rank of the channel."""
    count = len(ordered)
    white = raw[-1]
    pairs = []
    for kind, args, stated in look.targets:
        if not args or args[0] != CHANNELS[channel]:
            continue
        if kind == "quantile":
            pairs.append((ordered[max(math.ceil(float(args[1]) * count), 1) - 1], stated))
        elif kind == "count_below" and stated > 0:
            pairs.append((split_value(ordered, int(stated)), float(args[1])))
        elif kind == "count_above":
            pairs.append((split_value(ordered, count - int(stated)), float(args[1])))
        elif kind == "above_white":
            pairs.append((split_value(ordered, count - int(stated)), white))
        elif kind == "zeros" and free_zeros(look, channel) > 0:
            pairs.append((split_value(ordered, int(stated)), 0.0))
        elif kind == "below_floor" and look.knob("remap_below_floor", 0):
            # The later passes lift a few values back over the floor every build; a look may aim
            # below by that many, and the settling brings the count back.
            aimed = int(stated) + int(look.knob("below_floor_aim_" + CHANNELS[channel], 0))
            pairs.append((split_value(ordered, ranks_under_floor(look, channel, raw, aimed)),
                          float(look.floor[channel])))
    return pairs


def monotone_pairs(pairs):
    """The pairs in order, dropping any that would make the remap fall or jump."""
    kept = []
    for x, y in sorted(pairs):
        if not kept or (x > kept[-1][0] + 1e-9 and y > kept[-1][1]):
            kept.append((x, y))
    return kept


def with_ends(kept, low, high):
    """The ends stay where they are unless a stated rank already lies beyond them."""
    if low < kept[0][0] and low < kept[0][1]:
        kept = [(low, low)] + kept
    if high > kept[-1][0] and high > kept[-1][1]:
        kept = kept + [(high, high)]
    return kept


def with_holds(kept, ordered):
    """Quartiles that no stated rank moves stay put, so a stated tail moves only its own end."""
    count = len(ordered)
    for share in (0.25, 0.5, 0.75):
        x = ordered[int(share * count)]
        if all((a < x and b < x) or (a > x and b > x) for a, b in kept):
            kept = sorted(kept + [(x, x)])
    return kept


def channel_remap(look, channel, raw):
    """The monotone remap of one channel's raw values, or None when nothing is stated."""
    ordered = sorted(raw)
    pairs = rank_pairs(look, channel, raw, ordered)
    if not pairs:
        return None
    kept = with_ends(with_holds(monotone_pairs(pairs), ordered), ordered[0], ordered[-1])
    if len(kept) < 2:
        return None
    xs, ys = [x for x, _ in kept], [y for _, y in kept]
    return ToneCurve(xs, ys, (ys[1] - ys[0]) / (xs[1] - xs[0]), 1.0)


def bump(distance):
    """Wendland's C2 function: smooth, positive definite in 3-D, zero beyond REACH."""
    r = distance / REACH
    return (1 - r) ** 4 * (4 * r + 1) if r < 1 else 0.0


SPAN = range(-REACH + 1, REACH)
# Every pull is spread over the same offsets: their weights are worked out once.
OFFSETS = [(dr, dg, db, bump((dr * dr + dg * dg + db * db) ** 0.5)) for dr in SPAN for dg in SPAN for db in SPAN]


@functools.lru_cache(maxsize=None)
def neighbourhood(node):
    """(neighbour, weight) of each node within reach; the bound nodes pulled back are the same
    in every pass, so each node's list is kept."""
    r0, g0, b0 = index_node(node)
    return tuple((node_index(r0 + dr, g0 + dg, b0 + db), weight) for dr, dg, db, weight in OFFSETS
                 if 0 <= r0 + dr < SIZE and 0 <= g0 + dg < SIZE and 0 <= b0 + db < SIZE)


def restore(values, anchors):
    """values with each anchor node back at its value, its neighbours eased towards it."""
    nodes = sorted(anchors)
    slot = {node: k for k, node in enumerate(nodes)}
    matrix = [[0.0] * len(nodes) for _ in nodes]
    for k, node in enumerate(nodes):
        for other, weight in neighbourhood(node):
            if other in slot:
                matrix[k][slot[other]] = weight
    weights = solve(matrix, [anchors[node] - values[node] for node in nodes])
    restored = list(values)
    for node, weight in zip(nodes, weights):
        for other, share in neighbourhood(node):
            restored[other] += weight * share
    return restored


def smoothstep(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


def wendland(t):
    """Wendland's C2 function: 1 at 0, falling smoothly to 0 at 1 and staying there."""
    return (1 - t) ** 4 * (4 * t + 1) if t < 1 else 0.0


def grey_share(i):
    """How much of a remap node i takes: none on the grey axis, all from GREY_REACH away."""
    node = index_node(i)
    mean = sum(node) / 3
    return smoothstep(sum((c - mean) ** 2 for c in node) ** 0.5 / GREY_REACH)


GREY_SHARES = [grey_share(i) for i in range(SIZE ** 3)]


def remap_channel(look, channel, column, anchors, rounds=4):
    """One channel's values remapped towards its stated ranks."""
    # A listed zero only has to end at or below zero.
    own = {node: value for (node, c), value in anchors.items()
           if c == channel and (value > 0 or column[node] > 0)}
    for _ in range(rounds):
        remap = channel_remap(look, channel, column)
        if remap is None:
            break
        column = restore([v + (remap(v) - v) * share for v, share in zip(column, GREY_SHARES)], own)
    return column
