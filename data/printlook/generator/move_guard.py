"""Whether a free value may move by a code or two and every measured property keep its value.

A pass that settles one count by moving single values must leave every other
count, extreme, quantile and mean of the report as it was. Each of those is a
count of values on either side of a line, the value at a rank, a largest or
smallest value, or an average; so a move keeps them all when it leaves every
value it touches on the same side of each line that matters (levels of its
channel, its neighbours along each axis and the grey diagonal, the other
channels of its triple), keeps each step and second difference it changes on
the same side of the largest and of the ranked ones, and leaves every average
row written the same. Bound nodes, lookup corners, the grey axis and the
cube's corners never move.

Passes that settle one stated count by changing some steps on purpose cannot
take the whole guard; they take its single facts instead (keeps_step_kinds on
the steps they do not mean to change), so what makes a move safe is written
here once.
"""

import math

from lookfile import CHANNELS, SIZE, STRIDES, TOP, WHITE, index_node, node_index
from lookup import lookup_corners

DIAGONAL = node_index(1, 1, 1)
# The sides of a node along a line, as on_line_end names its ends.
BEFORE, AFTER = -1, 1
BOTH_SIDES = (BEFORE, AFTER)
# A row of averages must stay written the same even if the sums here and in
# the report round a little differently.
ROW_MARGIN = 1e-9


def sign(x):
    return (x > 0) - (x < 0)


def same_side(old, new, line):
    return sign(old - line) == sign(new - line)


def on_line_end(i, stride):
    """Whether node i is first (-1), last (1) or inside (0) its line along stride."""
    k = (i // stride) % SIZE
    return -1 if k == 0 else (1 if k == SIZE - 1 else 0)


def own_axis(channel):
    """The strides along a channel's own input coordinate, where its stated falls and level steps lie."""
    return (STRIDES[channel],)


def neighbours(i, strides=STRIDES, sides=BOTH_SIDES):
    """Node i's neighbours along each of strides on the given sides, where its lines have them."""
    found = []
    for stride in strides:
        end = on_line_end(i, stride)
        found += [i + side * stride for side in sides if side != end]
    return found


def keeps_step_kinds(column, i, new, strides=STRIDES, sides=BOTH_SIDES):
    """Whether each step between node i and its neighbours along strides (on the given sides) stays a
    rise, a fall or level when node i takes new. Every count of falls, level steps and rises is
    kept so; column may hold codes or values alike, since only their order counts."""
    return all(same_side(column[i], new, column[j]) for j in neighbours(i, strides, sides))


def diagonal_neighbours(i):
    """Node i's neighbours along the grey diagonal, where it has them."""
    node = index_node(i)
    return ([i - DIAGONAL] if min(node) > 0 else []) + ([i + DIAGONAL] if max(node) < SIZE - 1 else [])


def held_nodes(look):
    """(node, channel) pairs no settling move may touch."""
    held = set(look.fixed) | set(look.chosen())
    corners = {node_index(r, g, b) for r in (0, SIZE - 1) for g in (0, SIZE - 1) for b in (0, SIZE - 1)}
    grey = {node_index(k, k, k) for k in range(SIZE)}
    for i in corners | grey | lookup_corners(look):
        held |= {(i, c) for c in range(3)}
    return held


def ranked(values, share):
    ordered = sorted(values)
    return ordered[max(math.ceil(share * len(ordered)), 1) - 1]


def channel_levels(look, column, channel):
    """Values of the channel whose count above, below or equal must stay."""
    positive = [x for x in column if x > 0]
    levels = {0.0, min(column), max(column), column[0], column[WHITE]}
    levels |= {min(positive)} if positive else set()
    name = CHANNELS[channel]
    for kind, args, _ in look.targets:
        if kind in ("count_above", "count_below") and args[0] == name:
            levels.add(float(args[1]))
        elif kind == "quantile" and args[0] == name:
            levels.add(ranked(column, float(args[1])))
    return sorted(levels)


def second_differences(values):
    return [abs(column[i + stride] - 2 * column[i] + column[i - stride])
            for stride in STRIDES for column in values
            for i in range(SIZE ** 3) if 0 < (i // stride) % SIZE < SIZE - 1]


def chroma_ratio(triple, node):
    return (max(triple) - min(triple)) / ((max(node) - min(node)) / TOP)


class MoveGuard:
    def __init__(self, look, texts):
        self.look = look
        self.values = [[float(t) for t in column] for column in texts]
        self.held = held_nodes(look)
        self.levels = [channel_levels(look, self.values[c], c) for c in range(3)]
        self.black = self.triple(0)
        self._measure_steps()
        self._measure_shape()
        self.rows = [row for row in (average_row(look, kind, args, stated) for kind, args, stated in look.targets)
                     if row is not None]
        self.row_values = [row_value(row, self.values) for row in self.rows]
        self.regions = [region for region in (plane_region(kind, args) for kind, args, _ in look.targets)
                        if region is not None]
        self.region_ends = [self._region_ends(region) for region in self.regions]

    def triple(self, i):
        return tuple(column[i] for column in self.values)

    def _measure_steps(self):
        """Largest step along each axis over all channels, and deepest fall of each channel along each axis."""
        self.largest_step = []
        self.deepest_fall = [[0.0] * 3 for _ in range(3)]
        for axis, stride in enumerate(STRIDES):
            pairs = [(i, i + stride) for i in range(SIZE ** 3) if on_line_end(i, stride) < 1]
            self.largest_step.append(max(abs(v[j] - v[i]) for v in self.values for i, j in pairs))
            for c, v in enumerate(self.values):
                self.deepest_fall[c][axis] = max(0.0, max(v[i] - v[j] for i, j in pairs))

    def _measure_shape(self):
        bends = sorted(second_differences(self.values))
        self.bend_lines = sorted({bends[-1], bends[len(bends) // 2], bends[int(0.99 * len(bends))]})
        ratios = sorted(chroma_ratio(self.triple(i), index_node(i)) for i in range(SIZE ** 3)
                        if len(set(index_node(i))) > 1)
        self.ratio_lines = sorted({1.0, ratios[len(ratios) // 2]})
        self.largest_chroma = max(max(self.triple(i)) - min(self.triple(i)) for i in range(SIZE ** 3))

    def _region_ends(self, region):
        channel, position, level = region
        picked = [v for i, v in enumerate(self.values[channel]) if index_node(i)[position] == level]
        return min(picked), max(picked)

    def allows(self, i, c, new):
        """Whether channel c of node i may take the value new."""
        old = self.values[c][i]
        if (i, c) in self.held or old == 0 or new == 0:
            return False
        checks = (self._keeps_levels, self._keeps_neighbours, self._keeps_triple, self._keeps_steps,
                  self._keeps_bends, self._keeps_rows, self._keeps_regions)
        return all(check(i, c, old, new) for check in checks)

    def release_rows(self, released):
        """Stops holding the rows a settling pass is meant to change."""
        kept = [(row, value) for row, value in zip(self.rows, self.row_values) if not released(row)]
        self.rows, self.row_values = [row for row, _ in kept], [value for _, value in kept]

    def moved(self, i, c, new):
        for k, row in enumerate(self.rows):
            self.row_values[k] += row.weight(i, c) * (new - self.values[c][i])
        self.values[c][i] = new

    def _keeps_levels(self, i, c, old, new):
        return all(same_side(old, new, line) for line in self.levels[c])

    def _keeps_neighbours(self, i, c, old, new):
        column = self.values[c]
        return keeps_step_kinds(column, i, new) and \
            all(same_side(old, new, column[j]) for j in diagonal_neighbours(i))

    def _keeps_triple(self, i, c, old, new):
        triple = self.triple(i)
        moved = triple[:c] + (new,) + triple[c + 1:]
        if triple == self.black or moved == self.black:
            return False
        if not all(same_side(old, new, triple[d]) for d in range(3) if d != c):
            return False
        node = index_node(i)
        before, after = chroma_ratio(triple, node), chroma_ratio(moved, node)
        return all(same_side(before, after, line) for line in self.ratio_lines) and \
            same_side(max(triple) - min(triple), max(moved) - min(moved), self.largest_chroma)

    def _keeps_steps(self, i, c, old, new):
        column = self.values[c]
        for axis, stride in enumerate(STRIDES):
            for j in neighbours(i, (stride,)):
                # Each step measured from its lower node to its higher one, so a fall is negative.
                direction = 1 if j < i else -1
                before, after = direction * (old - column[j]), direction * (new - column[j])
                if not same_side(abs(before), abs(after), self.largest_step[axis]):
                    return False
                if before < 0 and not same_side(-before, -after, self.deepest_fall[c][axis]):
                    return False
        return True

    def _keeps_bends(self, i, c, old, new):
        column = self.values[c]
        for stride in STRIDES:
            k = (i // stride) % SIZE
            for centre in (i - stride, i, i + stride):
                if not 0 < k + (centre - i) // stride < SIZE - 1:
                    continue
                before = abs(column[centre + stride] - 2 * column[centre] + column[centre - stride])
                column[i] = new
                after = abs(column[centre + stride] - 2 * column[centre] + column[centre - stride])
                column[i] = old
                if not all(same_side(before, after, line) for line in self.bend_lines):
                    return False
        return True

    def _keeps_rows(self, i, c, old, new):
        for row, value in zip(self.rows, self.row_values):
            weight = row.weight(i, c)
            if weight and not row.written_same(value, value + weight * (new - old)):
                return False
        return True

    def _keeps_regions(self, i, c, old, new):
        node = index_node(i)
        return all(same_side(old, new, end) for (channel, position, level), ends in zip(self.regions, self.region_ends)
                   if channel == c and node[position] == level for end in ends)


class AverageRow:
    """A stated average that is a weighted sum of one channel's values."""

    def __init__(self, channel, stated, weight_of_node):
        self.channel = channel
        self.stated = stated
        self.weight_of_node = weight_of_node

    def weight(self, i, c):
        return self.weight_of_node(i) if c == self.channel else 0.0

    def written(self, value):
        return "%.6f %.6f" % (value, value - self.stated)

    def written_same(self, value, new):
        return all(self.written(value) == self.written(new + margin) for margin in (-ROW_MARGIN, 0, ROW_MARGIN))


def row_value(row, values):
    return sum(row.weight(i, row.channel) * v for i, v in enumerate(values[row.channel]))


def average_row(look, kind, args, stated):
    """The AverageRow of a stated mean, mean rise, mean step or slope, else None."""
    lines = SIZE * SIZE
    if kind == "mean":
        return AverageRow(CHANNELS.index(args[0]), stated, lambda i: 1.0 / SIZE ** 3)
    if kind in ("mean_rise_along", "mean_step"):
        axis, name = (args[0], args[1]) if kind == "mean_rise_along" else (args[1], args[0])
        stride = STRIDES["rgb".index(axis)]
        share = 1.0 / lines / (1 if kind == "mean_rise_along" else SIZE - 1)
        return AverageRow(CHANNELS.index(name), stated, lambda i: share * on_line_end(i, stride))
    if kind == "slope":
        stride = STRIDES["rgb".index(args[1])]
        centre = node_index(16, 16, 16)
        ends = {centre + stride: 16.0, centre - stride: -16.0}
        return AverageRow(CHANNELS.index(args[0]), stated, lambda i: ends.get(i, 0.0))
    return None


def plane_region(kind, args):
    """(channel, input position, level) of a plane whose range a look states, else None."""
    if kind == "cross_spread":
        channel = CHANNELS.index(args[0])
        return channel, channel, int(args[1])
    if kind in ("slice_min", "slice_max"):
        return CHANNELS.index(args[0]), "rgb".index(args[1]), int(args[2])
    return None
