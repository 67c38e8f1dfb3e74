"""Measures of where a colour property of a finished table is largest.

Each holds only where the look states it and nowhere else: a tie, or a largest
value elsewhere, measures NaN, which meets no stated value.
"""

from chroma import chroma_gain
from lookfile import SIZE, index_node, node_index
from ramp_peak import ramp_peaks

NOT_THERE = float("nan")


class ColourPlaceMeasures:
    """Mixed into metrics.Measures."""

    def m_ramp_chroma_peak(self, corner):
        """The node of the ramp from black to the corner where its chroma peaks, if only there."""
        peaks = ramp_peaks(self.values, corner)
        return peaks[0] if len(peaks) == 1 else NOT_THERE

    def m_max_chroma_gain_at(self, r, g, b):
        """The table's largest gain of chroma, if (r, g, b) alone has it."""
        gains = [(chroma_gain(self.triple(i), node), i) for i, node in
                 ((i, index_node(i)) for i in range(SIZE ** 3)) if max(node) != min(node)]
        largest = max(gains)[0]
        holders = [i for gain, i in gains if gain == largest]
        return largest if holders == [node_index(int(r), int(g), int(b))] else NOT_THERE
