"""A channel's dip along its own axis, spread from its primary's edge.

A print's dye may sink for a while as its own input rises, most plainly on
the edge from black to its primary, and a look may state that the channel falls
nowhere else, in a box near that edge. The edge line's steps, from where the dip starts to a little past where the
line climbs back above that start, are blended into the lines close to it, fully at the edge and
fading with the distance from it; its breadth is found so that the channel falls
at the stated number of steps. Everywhere outside the box a line's falls are
bridged by a straight climb to where it is back up: the field's dips there are
the interpolation's ripples, not the print's.
"""

import math

from falls import own_lines
from lookfile import CHANNELS, SIZE, STRIDES

# Breadth search: the range of the fade's scale and the halvings that refine it.
LEAST_BREADTH, MOST_BREADTH = 0.1, 4.0
HALVINGS = 24
# Nodes past the edge line's recovery over which a line climbs back what its dip took.
CLIMB_BACK = 2


def other_inputs(channel, line):
    """The two other inputs that a line along the channel's own axis runs at."""
    return [(line[0] // stride) % SIZE for stride in STRIDES if stride != STRIDES[channel]]


class Dip:
    def __init__(self, channel, start, end, reaches):
        self.channel = channel
        self.start, self.end = start, end
        self.reaches = reaches  # the most each other input may be, in the other axes' order

    def inside(self, line, k):
        """Whether the step from node k of a line may fall."""
        inputs = other_inputs(self.channel, line)
        return self.start <= k < self.end and all(u <= reach for u, reach in zip(inputs, self.reaches))

    def fade(self, line, breadth):
        """Share of the edge line's dip that a line takes: 1 at the edge, 0 beyond the box."""
        inputs = other_inputs(self.channel, line)
        t = sum((u / (reach + 1)) ** 2 for u, reach in zip(inputs, self.reaches)) / breadth ** 2
        return (1 - t) ** 2 if t < 1 else 0.0


def stated_dip(look, channel):
    for name, start, end, reaches in look.dips:
        if CHANNELS.index(name) == channel:
            return Dip(channel, start, end, reaches)
    return None


def recovery(levels, dip):
    """First node from the dip's end on where the line climbs back above its value at the start."""
    return next((k for k in range(dip.end, SIZE) if levels[k] > levels[dip.start]), SIZE - 1)


def steps_of(levels, start, stop):
    return [levels[k + 1] - levels[k] for k in range(start, stop)]


def blended_line(levels, edge_steps, dip, stop, share):
    """A line whose steps from the dip's start take share of the edge line's steps; what
    that changes in the line's climb is given back over its steps from the dip's end on,
    in proportion to them, so the line meets its own value at stop."""
    own = steps_of(levels, dip.start, stop)
    steps = [(1 - share) * mine + share * edges for mine, edges in zip(own, edge_steps)]
    sinking = dip.end - dip.start
    climb_back = sum(own) - sum(steps[:sinking])
    rest = sum(own[sinking:])
    steps[sinking:] = [climb_back * mine / rest for mine in own[sinking:]] if rest > 0 else own[sinking:]
    levels = list(levels)
    for k, step in enumerate(steps, dip.start):
        levels[k + 1] = levels[k] + step
    return levels


def sinking_edge(values, edge, dip, fixed):
    """values with the edge line sinking at every step of the dip, where the model's
    line still climbs past the dip's start: a sine-shaped lowering, nothing at the dip's
    ends, halfway between the least that makes every step fall and the most that does."""
    levels = [values[i] for i in edge]
    if any(edge[k] in fixed for k in range(dip.start + 1, dip.end)):
        return values
    span = dip.end - dip.start
    bump = [math.sin(math.pi * (k - dip.start) / span) for k in range(dip.start, dip.end + 1)]
    least, most = 0.0, float("inf")
    for k, step in enumerate(steps_of(levels, dip.start, dip.end)):
        rise = bump[k + 1] - bump[k]
        if rise > 0:
            least = max(least, step / rise)
        elif rise < 0:
            most = min(most, step / rise)
        elif step >= 0:
            return values
    if least == 0 or least >= most:
        return values
    values = list(values)
    for k, lowering in enumerate(bump, dip.start):
        values[edge[k]] -= (least + most) / 2 * lowering
    return values


def spread_dip(values, lines, dip, breadth, fixed):
    values = list(values)
    edge = [values[i] for i in lines[0]]
    stop = min(recovery(edge, dip) + CLIMB_BACK, SIZE - 1)
    edge_steps = steps_of(edge, dip.start, stop)
    for line in lines[1:]:
        share = dip.fade(line, breadth)
        if share == 0:
            continue
        levels = blended_line([values[i] for i in line], edge_steps, dip, stop, share)
        for node, level in zip(line, levels):
            if node not in fixed:
                values[node] = level
    return values


def bridged(levels, k, fixed_at):
    """levels with the fall after node k bridged: a straight climb from k to the first node
    that is back up at k's level (a level run where the line never gets back up)."""
    levels = list(levels)
    back = next((j for j in range(k + 1, SIZE) if levels[j] >= levels[k]), None)
    end = back if back is not None else SIZE - 1
    target = levels[back] if back is not None else levels[k]
    for m in range(k + 1, end + (back is None)):
        if not fixed_at[m]:
            levels[m] = levels[k] + (target - levels[k]) * (m - k) / (end - k)
    return levels


def held_outside(values, lines, may_fall, fixed):
    """values with every fall bridged where may_fall(line, k) does not allow the step from node k."""
    values = list(values)
    for line in lines:
        levels = [values[i] for i in line]
        fixed_at = [i in fixed for i in line]
        for k in range(SIZE - 1):
            if levels[k + 1] < levels[k] and not may_fall(line, k) and not fixed_at[k + 1]:
                levels = bridged(levels, k, fixed_at)
        for node, level in zip(line, levels):
            values[node] = level
    return values


def falls_count(values, lines):
    return sum(values[b] < values[a] for line in lines for a, b in zip(line, line[1:]))


def with_dip(look, values, channel):
    """values with the channel's stated dip spread to the stated count and held up elsewhere."""
    dip = stated_dip(look, channel)
    if dip is None or not look.knob("spread_dip", 0):
        return values
    stated = [value for kind, args, value in look.targets if kind == "falls" and args == [CHANNELS[channel]]]
    fixed = look.fixed_nodes(channel)
    lines = own_lines(channel)  # the first runs along the primary's edge
    # A look may state that its edge line turns down at the dip's start, not after it.
    if look.knob("sink_from_dip_start", 0):
        values = sinking_edge(values, lines[0], dip, fixed)

    def shaped(breadth):
        return held_outside(spread_dip(values, lines, dip, breadth, fixed), lines, dip.inside, fixed)

    low, high = LEAST_BREADTH, MOST_BREADTH
    for _ in range(HALVINGS if stated else 0):
        middle = (low + high) / 2
        low, high = (middle, high) if falls_count(shaped(middle), lines) < stated[0] else (low, middle)
    return shaped(high)
