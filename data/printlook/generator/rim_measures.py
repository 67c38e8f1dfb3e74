"""Measures of where a table's falls and steep steps lie: at a stated step, at the rim of the
cube or away from it, off the grey axis, and where each channel's own-axis mean curve climbs
fastest."""

from lookfile import CHANNELS, SIZE, STRIDES, index_node, node_index
from rim_falls import FACE_REACH, near_face

RIM_COUNT_KINDS = {"deepest_falls", "off_rim_falls", "inner_steps_over", "mean_curve_peak", "falls_off_grey"}


def at_rim(i):
    return near_face(index_node(i), FACE_REACH)


def inner(i):
    return all(0 < x < SIZE - 1 for x in index_node(i))


class RimMeasures:
    """Mixed into metrics.Measures: self.values are the channels' floats, self.steps[axis] the
    (node, next node) pairs along each axis."""

    def _own_falls(self, channel):
        v = self.values[channel]
        return [(v[i] - v[j], i, j) for i, j in self.steps["rgb"[channel]] if v[j] < v[i]]

    def m_fall_at(self, name, r, g, b):
        """How far the channel falls from (r, g, b) to the next node along its own axis."""
        channel = CHANNELS.index(name)
        i = node_index(int(r), int(g), int(b))
        v = self.values[channel]
        return v[i] - v[i + STRIDES[channel]]

    def m_deepest_falls(self, name):
        """How many own-axis falls are as deep as the deepest."""
        falls = [fall for fall, _, _ in self._own_falls(CHANNELS.index(name))]
        return sum(fall == max(falls) for fall in falls) if falls else 0

    def m_falls_off_grey(self, name, axis):
        """From how many grey nodes (i, i, i), i < 32, the channel falls one step along the axis."""
        v = self.values[CHANNELS.index(name)]
        stride = STRIDES["rgb".index(axis)]
        return sum(v[node_index(i, i, i) + stride] < v[node_index(i, i, i)] for i in range(SIZE - 1))

    def m_off_rim_falls(self, level):
        """Own-axis falls of any channel deeper than level with a node off the rim."""
        return sum(fall > float(level) and not (at_rim(i) and at_rim(j))
                   for channel in range(3) for fall, i, j in self._own_falls(channel))

    def m_inner_steps_over(self, level):
        """Steps larger than level between nodes off the outer faces, neither holding a zero."""
        def calm(i):
            return inner(i) and 0.0 not in self.triple(i)
        return sum(abs(v[j] - v[i]) > float(level) + 5e-7 and calm(i) and calm(j)
                   for v in self.values for axis in "rgb" for i, j in self.steps[axis])

    def m_mean_curve_peak(self, name):
        """Node from which the channel averaged over the lines of its own axis climbs the most."""
        channel = CHANNELS.index(name)
        v = self.values[channel]
        sums = [0.0] * SIZE
        for i in range(SIZE ** 3):
            sums[index_node(i)[channel]] += v[i]
        steps = [b - a for a, b in zip(sums, sums[1:])]
        return steps.index(max(steps))
