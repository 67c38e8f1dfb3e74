"""Measures of which channel leads a colour and where departing hues go.

Beside how often colours keep the whole order of their channels (metrics.py), a
look may state how often an input's single largest channel is still the largest
in the output (`target largest_kept PERCENT`), how often an input order keeps
its order as a share written like "about half" (`target order_kept_share_in
ORDER 0.5`, met within the one digit it is written with), and that most of the
colours of an order that depart come out with a given channel in the middle
(`target most_departed_with_middle ORDER C 1`, 1 when they do, 0 when not).
"""

from hue import NODES, order_of
from lookfile import CHANNELS

ORDER_COUNT_KINDS = {"most_departed_with_middle"}


def single_largest(node):
    """The channel of the node's single largest input, or None when the largest is shared."""
    top = max(node)
    return node.index(top) if node.count(top) == 1 else None


def middle_channel(colour):
    return sorted(range(3), key=lambda c: colour[c])[1]


class OrderMeasures:
    """Mixed into metrics.Measures: self.values are the channels' floats, self.triple(i) one colour."""

    def m_largest_kept(self):
        leads = [(i, c) for i, c in enumerate(map(single_largest, NODES)) if c is not None]
        kept = sum(all(self.triple(i)[c] > self.triple(i)[d] for d in range(3) if d != c) for i, c in leads)
        return 100.0 * kept / len(leads)

    def _outputs_of(self, order):
        return [self.triple(i) for i, node in enumerate(NODES) if order_of(node) == order]

    def m_order_kept_share_in(self, order):
        outputs = self._outputs_of(order)
        return sum(order_of(colour) == order for colour in outputs) / len(outputs)

    def m_most_departed_with_middle(self, order, name):
        departed = [colour for colour in self._outputs_of(order) if order_of(colour) != order]
        with_middle = sum(middle_channel(colour) == CHANNELS.index(name) for colour in departed)
        return int(2 * with_middle > len(departed))

