"""A channel's dent just above its toe, where a look states its only falls.

A look may state that a channel falls along its own input only in its first
steps, and only where the two other inputs lie in given ranges: the dye dips
as its own input starts to rise before it climbs on. The channel is dented
there: a smooth bump over the two other inputs, centred in their ranges, takes
the channel down over the stated first steps, deepest at the last of them, and
eases out over the next; it never reaches the grey axis, which keeps its tone
curve. The bump's height and breadth are fitted so that the
channel falls as often and as deep as stated; its falls anywhere else are
bridged by a straight climb to where it is back up.
"""

from dips import held_outside, other_inputs
from falls import own_lines, stated_falls
from lookfile import CHANNELS, SIZE

# Breadths tried, as shares of each range's half width past its ends, and the height search.
BREADTHS = tuple(0.5 + 0.25 * k for k in range(15))
MOST_HEIGHT = 0.2
HALVINGS = 20


class Dent:
    def __init__(self, channel, first, last, ranges):
        self.channel, self.first, self.last = channel, first, last
        self.ranges = ranges  # of the two other inputs, in the other axes' order

    def inside(self, line, k):
        inputs = other_inputs(self.channel, line)
        return self.first <= k < self.last and all(lo <= u <= hi for u, (lo, hi) in zip(inputs, self.ranges))

    def share(self, line, breadth):
        """The bump over the two other inputs: 1 at the ranges' centre, 0 beyond breadth times their
        half widths; flat-topped, so the stated ranges dip alike rather than their centre most."""
        t = sum(((u - (lo + hi) / 2) / (breadth * max((hi - lo) / 2, 1))) ** 2
                for u, (lo, hi) in zip(other_inputs(self.channel, line), self.ranges))
        return (1 - t * t) ** 2 if t < 1 else 0.0

    def reaches_grey(self, breadth):
        """Whether the bump reaches a grey node that the dent's profile would move."""
        lines = own_lines(self.channel)
        return any(self.share(line, breadth) > 0 and self.profile(k) > 0
                   for line in lines for k in range(SIZE) if other_inputs(self.channel, line) == [k, k])

    def profile(self, k):
        """How deep the dent is at node k of a line: rising to 1 at the last stated step, easing out after."""
        if k <= self.first or k > self.last + 1:
            return 0.0
        return (k - self.first) / (self.last - self.first) if k <= self.last else 0.5


def stated_dent(look, channel):
    for name, first, last, ranges in look.dents:
        if CHANNELS.index(name) == channel:
            return Dent(channel, first, last, ranges)
    return None


def dented(values, lines, dent, fixed, height, breadth):
    values = list(values)
    for line in lines:
        share = dent.share(line, breadth)
        if share == 0:
            continue
        for k, node in enumerate(line):
            if node not in fixed:
                values[node] -= height * share * dent.profile(k)
    return held_outside(values, lines, dent.inside, fixed)


def falls_of(values, lines):
    return [values[a] - values[b] for line in lines for a, b in zip(line, line[1:]) if values[b] < values[a]]


def fitted_height(values, lines, dent, fixed, breadth, count):
    low, high = 0.0, MOST_HEIGHT
    for _ in range(HALVINGS):
        middle = (low + high) / 2
        falls = falls_of(dented(values, lines, dent, fixed, middle, breadth), lines)
        low, high = (middle, high) if len(falls) < count else (low, middle)
    return high


def with_toe_dent(look, values, channel):
    """values with the channel's stated dent fitted to its stated falls."""
    dent = stated_dent(look, channel)
    count, depth = stated_falls(look, channel)
    if dent is None or count is None or not look.knob("dent_toe", 0):
        return values
    fixed = look.fixed_nodes(channel)
    lines = own_lines(channel)
    best = None
    for breadth in (b for b in BREADTHS if not dent.reaches_grey(b)):
        height = fitted_height(values, lines, dent, fixed, breadth, count)
        falls = falls_of(dented(values, lines, dent, fixed, height, breadth), lines)
        miss = abs(max(falls, default=0.0) - (depth or 0.0)) + abs(len(falls) - count)
        if best is None or miss < best[0]:
            best = (miss, height, breadth)
    return dented(values, lines, dent, fixed, best[1], best[2])
