"""Measures of a finished table, named as in the looks' `target` statements."""

import math

from bend_place import BendPlaceMeasures
from codes import float32
from colour_places import ColourPlaceMeasures
from forms import FORM_KINDS, SHARED_CODES, FormMeasures
from hue import order_counts
from lookfile import AXIS_STRIDES, CHANNELS, SIZE, TOP, index_node, node_index
from grey_order import GreyOrderMeasures
from order_measures import ORDER_COUNT_KINDS, OrderMeasures
from own_order import OwnOrderMeasures
from ramp_peak import CORNERS as RAMP_DIRECTIONS
from rays import RayMeasures
from lone_extremes import SliceEndMeasures
from rim_measures import RIM_COUNT_KINDS, RimMeasures
from zero_place_measures import ZeroPlaceMeasures

OWN_AXIS = {0: "r", 1: "g", 2: "b"}
COUNT_KINDS = {
    "floor_entries", "below_floor", "count_above", "count_below", "distinct", "distinct_channel",
    "distinct_triples", "distinct_nonzero", "falls", "falls_cross", "own_equal", "own_equal_b_total",
    "equal_neighbours", "zeros", "both_zero", "entries_with_zero", "codes_min", "codes_max",
    "above_white", "diagonal_rises", "chroma_ratio_above_one", "chroma_gain_count", "longest_run_b",
    "earlier_repeats_in_red", "falls_outside", "equal_along_b_in", "own_equal_nonzero", "largest_bend_elsewhere",
    "grey_step_not_lower",
    "zeros_in_plane", "zeros_in_box", "rows_not_to_face", "first_zero", "first_zero_min", "first_zero_min_rows",
    "first_zero_lower_above", "first_zero_bowl_breaks",
} | RIM_COUNT_KINDS | ORDER_COUNT_KINDS | set(FORM_KINDS) | {SHARED_CODES}
PERCENT_KINDS = {"order_kept", "order_kept_in", "spread_share"}
# A local slope is the change over two grid steps in output per input code value.
SLOPE_SCALE = 16
# The cube's primary and secondary corners, as nodes.
CORNERS = {name: tuple((SIZE - 1) * d for d in direction) for name, direction in RAMP_DIRECTIONS.items()}


class Measures(ColourPlaceMeasures, RimMeasures, SliceEndMeasures, OwnOrderMeasures, GreyOrderMeasures,
               ZeroPlaceMeasures, BendPlaceMeasures, FormMeasures, OrderMeasures, RayMeasures):
    def __init__(self, texts, levels):
        self.texts = texts
        self.values = [[float(t) for t in column] for column in texts]
        self.levels = levels
        self.steps = {axis: self._steps(stride) for axis, stride in AXIS_STRIDES.items()}

    @staticmethod
    def _steps(stride):
        return [(i, i + stride) for i in range(SIZE ** 3) if (i // stride) % SIZE < SIZE - 1]

    def channel(self, name):
        return self.values[CHANNELS.index(name)]

    def triple(self, i):
        return tuple(column[i] for column in self.values)

    def differences(self, name, axis):
        v = self.channel(name)
        return [v[j] - v[i] for i, j in self.steps[axis]]

    def measure(self, kind, args):
        return getattr(self, "m_" + kind)(*args)

    def m_floor_entries(self):
        black = self.triple(0)
        return sum(self.triple(i) == black for i in range(SIZE ** 3))

    def m_below_floor(self, name):
        v = self.channel(name)
        return sum(x < v[0] for x in v)

    def m_count_above(self, name, level):
        return sum(x > float(level) for x in self.channel(name))

    def m_count_below(self, name, level):
        return sum(x < float(level) for x in self.channel(name))

    def m_distinct(self):
        return len(set(t for column in self.texts for t in column))

    def m_distinct_channel(self, name):
        return len(set(self.texts[CHANNELS.index(name)]))

    def m_distinct_nonzero(self):
        return len(set(t for column in self.texts for t in column if float(t) != 0))

    def m_distinct_triples(self):
        return len(set(zip(*self.texts)))

    def m_quantile(self, name, p):
        ordered = sorted(self.channel(name))
        return ordered[max(math.ceil(float(p) * len(ordered)), 1) - 1]

    def m_mean(self, name):
        v = self.channel(name)
        return sum(v) / len(v)

    def m_falls(self, name):
        return self.m_falls_cross(name, OWN_AXIS[CHANNELS.index(name)])

    def m_falls_cross(self, name, axis):
        return sum(d < 0 for d in self.differences(name, axis))

    def m_own_equal(self, name):
        return sum(d == 0 for d in self.differences(name, OWN_AXIS[CHANNELS.index(name)]))

    def m_own_equal_b_total(self):
        return sum(self.triple(i) == self.triple(j) for i, j in self.steps["b"])

    def m_equal_along_b_in(self, r0, r1, b0, b1):
        """Identical neighbouring triples along b with red input in r0..r1 and both blue inputs in b0..b1."""
        def inside(i):
            r, _, b = index_node(i)
            return int(r0) <= r <= int(r1) and int(b0) <= b <= int(b1)
        return sum(self.triple(i) == self.triple(j) for i, j in self.steps["b"] if inside(i) and inside(j))

    def _runs_along_b(self):
        """(first node index, entries) of every run of two or more equal entries along b."""
        runs = []
        for start in range(0, SIZE ** 3, SIZE):
            b = 0
            while b < SIZE:
                end = b
                while end + 1 < SIZE and self.triple(start + end + 1) == self.triple(start + b):
                    end += 1
                if end > b:
                    runs.append((start + b, end - b + 1))
                b = end + 1
        return runs

    def m_longest_run_b(self, r, g, b):
        """Entries of the run along b from (r, g, b) when it is the table's one longest run, else 0."""
        runs = self._runs_along_b()
        longest = max((entries for _, entries in runs), default=0)
        at = [first for first, entries in runs if entries == longest]
        return longest if at == [node_index(int(r), int(g), int(b))] else 0

    def m_earlier_repeats_in_red(self, first, last):
        """Entries with red input in first..last whose triple an earlier entry already holds."""
        seen, found = set(), 0
        for i in range(SIZE ** 3):
            triple = self.triple(i)
            found += triple in seen and int(first) <= i // (SIZE * SIZE) <= int(last)
            seen.add(triple)
        return found

    def m_equal_neighbours(self):
        return sum(self.triple(i) == self.triple(j) for axis in "rgb" for i, j in self.steps[axis])

    def m_largest_fall(self, name):
        return self.m_largest_fall_cross(name, OWN_AXIS[CHANNELS.index(name)])

    def m_largest_fall_cross(self, name, axis):
        return max(0.0, -min(self.differences(name, axis)))

    def m_largest_step(self):
        return max(self.m_largest_step_along(axis) for axis in "rgb")

    def m_largest_step_along(self, axis):
        return max(abs(d) for name in CHANNELS for d in self.differences(name, axis))

    def m_mean_rise_along(self, axis, name):
        v = self.channel(name)
        stride = AXIS_STRIDES[axis]
        starts = [i for i in range(SIZE ** 3) if (i // stride) % SIZE == 0]
        return sum(v[i + TOP * stride] - v[i] for i in starts) / len(starts)

    def m_mean_step(self, name, axis):
        d = self.differences(name, axis)
        return sum(d) / len(d)

    def _off_axis(self):
        for i in range(SIZE ** 3):
            node = index_node(i)
            if max(node) != min(node):
                yield i, node

    def m_order_kept(self):
        kept, total = order_counts(self.values)
        return 100.0 * sum(kept.values()) / sum(total.values())

    def m_order_kept_in(self, order):
        kept, total = order_counts(self.values)
        return 100.0 * kept[order] / total[order]

    def _chroma_ratios(self):
        return [(max(self.triple(i)) - min(self.triple(i))) / ((max(node) - min(node)) / TOP)
                for i, node in self._off_axis()]

    def m_chroma_ratio_median(self):
        ratios = sorted(self._chroma_ratios())
        return ratios[len(ratios) // 2]

    def m_chroma_ratio_above_one(self):
        return sum(r > 1 for r in self._chroma_ratios())

    m_chroma_gain_count = m_chroma_ratio_above_one

    def m_max_chroma(self):
        return max(max(self.triple(i)) - min(self.triple(i)) for i in range(SIZE ** 3))

    def m_cross_spread(self, name, level):
        channel = CHANNELS.index(name)
        v = self.values[channel]
        picked = [v[i] for i in range(SIZE ** 3) if index_node(i)[channel] == int(level)]
        return max(picked) - min(picked)

    def m_zeros(self, name):
        return sum(x == 0 for x in self.channel(name))

    def m_both_zero(self):
        return sum(r == 0 and g == 0 for r, g in zip(self.values[0], self.values[1]))

    def m_entries_with_zero(self):
        return sum(0 in self.triple(i) for i in range(SIZE ** 3))

    def m_codes_min(self):
        return min(round(x * self.levels) for column in self.values for x in column)

    def m_codes_max(self):
        return max(round(x * self.levels) for column in self.values for x in column)

    def m_slice_min(self, name, axis, level):
        return min(self._slice(name, axis, level))

    def m_slice_max(self, name, axis, level):
        return max(self._slice(name, axis, level))

    def _slice(self, name, axis, level):
        position = "rgb".index(axis)
        v = self.channel(name)
        return [v[i] for i in range(SIZE ** 3) if index_node(i)[position] == int(level)]

    def m_spread_share(self, corner):
        out = self.triple(node_index(*CORNERS[corner]))
        return 100.0 * (max(out) - min(out))

    def m_above_white(self, name):
        v = self.channel(name)
        return sum(x > v[-1] for x in v)

    def _second_differences(self):
        result = []
        for axis, stride in AXIS_STRIDES.items():
            for column in self.values:
                result += [abs(column[i + stride] - 2 * column[i] + column[i - stride])
                           for i in range(SIZE ** 3) if 0 < (i // stride) % SIZE < SIZE - 1]
        return sorted(result)

    def m_second_diff_median(self):
        d = self._second_differences()
        return d[len(d) // 2]

    def m_second_diff_p99(self):
        d = self._second_differences()
        return d[int(0.99 * len(d))]

    def m_max_second_diff(self):
        return self._second_differences()[-1]

    def m_diagonal_rises(self):
        step = node_index(1, 1, 1)
        return sum(all(a < b for a, b in zip(self.triple(i), self.triple(i + step)))
                   for i in range(SIZE ** 3) if max(index_node(i)) < SIZE - 1)

    def m_slope(self, name, axis):
        below, above = slope_nodes(axis)
        v = self.channel(name)
        return stored_slope(v[above], v[below])

    def grey_rise(self):
        """First grey node from which every channel rises strictly to white, or None."""
        grey = [self.triple(node_index(i, i, i)) for i in range(SIZE)]
        if any(b[c] < a[c] for a, b in zip(grey, grey[1:]) for c in range(3)):
            return None
        first = SIZE - 1
        while first > 0 and all(grey[first - 1][c] < grey[first][c] for c in range(3)):
            first -= 1
        return first


def slope_nodes(axis):
    """The nodes one grid step below and above mid grey along an axis."""
    centre = node_index(16, 16, 16)
    return centre - AXIS_STRIDES[axis], centre + AXIS_STRIDES[axis]


def stored_slope(above, below):
    """A local slope as the library's 32-bit floats give it: the six-decimal values
    are stored as the nearest floats, and their difference is what a lookup sees.
    The difference of two close floats and its product with 16 are exact."""
    return (float32(above) - float32(below)) * SLOPE_SCALE
