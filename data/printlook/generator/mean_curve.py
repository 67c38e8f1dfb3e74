"""Where each channel, averaged over the lines of its own axis, climbs fastest.

A look may say between which two nodes the mean curve of a channel along its own
axis takes its largest step (`target mean_curve_peak C K`: the step from node K to
K + 1), and switch the shaping on with `model mean_curve_peak 1`. Every line of
the channel along its own axis then takes the same smooth tone change: its rises
about the stated step grow and those of the steps that are steeper now shrink,
each in proportion to itself, so no rise turns into a fall (the stated counts of
falls hold), and what a stretch between listed nodes gains is taken back from
its rises, so the ends of every stretch stay. The change fades out about the
listed nodes (the grey axis, the listed edges and the zeros) so that they keep
their values without standing out of the field. Its size is found by a few secant rounds on
the mean curve, aiming a little past the next largest step so that the later
passes and the rounding to codes keep the order.
"""

import math

from falls import own_lines
from lookfile import CHANNELS, SIZE, STRIDES, index_node
from remap import smoothstep
from rim_falls import rebuilt_stretch, stretches

# Nodes over which the change fades in from a listed node.
CALM_REACH = 4
# Width (in nodes) of the gathered rise.
GATHER_WIDTH = 0.8
# How far the stated step is aimed past the next largest one.
LEAD = 0.0015
ROUNDS = 6
# A rise keeps at least this share of itself, so the shaping turns none into a fall.
MOST_SHRINK = 0.1
# Mean steps are divided by at least this, so a flat stretch of the mean curve takes no huge gain.
TINY_STEP = 1e-4
NODES = [index_node(i) for i in range(SIZE ** 3)]


def stated_peak(look, channel):
    for kind, args, value in look.targets:
        if kind == "mean_curve_peak" and args == [CHANNELS[channel]]:
            return int(value)
    return None


def listed_distance(look, channel):
    """Grid distance (steps along the axes) from each node to the nearest listed node of the channel."""
    far = SIZE * 3
    distance = [far] * SIZE ** 3
    front = [i for (i, c) in look.fixed if c == channel]
    for i in front:
        distance[i] = 0
    while front:
        following = []
        for i in front:
            for stride in STRIDES:
                for j in (i - stride, i + stride):
                    if 0 <= j < SIZE ** 3 and abs(NODES[j][0] - NODES[i][0]) + abs(NODES[j][1] - NODES[i][1]) \
                            + abs(NODES[j][2] - NODES[i][2]) == 1 and distance[j] > distance[i] + 1:
                        distance[j] = distance[i] + 1
                        following.append(j)
        front = following
    return distance


def mean_steps(values, channel):
    sums = [0.0] * SIZE
    for i, value in enumerate(values):
        sums[NODES[i][channel]] += value
    return [(b - a) / SIZE ** 2 for a, b in zip(sums, sums[1:])]


def step_profile(peak, steps):
    """Per-step change: a rise gathered at peak, given back by the steps that rise more than it in
    proportion to their excess (so the top of the curve flattens, not one step), summing to zero."""
    gather = [math.exp(-((k - peak) / GATHER_WIDTH) ** 2) for k in range(SIZE - 1)]
    give = [max(s - steps[peak], 0.0) if k != peak else 0.0 for k, s in enumerate(steps)]
    scale = sum(gather) / sum(give)
    return [g - scale * h for g, h in zip(gather, give)]


def reshaped_stretch(values, stretch, gains, weights):
    """A stretch's values with each rise scaled by its gain, the ends kept (rim_falls.rebuilt_stretch)."""
    steps = [values[b] - values[a] for a, b in zip(stretch, stretch[1:])]
    return rebuilt_stretch(values, stretch, [s * max(1 + g * (weights[a] + weights[b]) / 2, MOST_SHRINK)
                                             if s > 0 else s
                                             for s, g, a, b in zip(steps, gains, stretch, stretch[1:])])


def shifted(look, values, channel, weights, gains):
    """values with every own-axis rise of the channel scaled by its step's gain, between listed nodes."""
    fixed = look.fixed_nodes(channel)
    shifted_values = list(values)
    for line in own_lines(channel):
        for stretch in stretches(line, fixed):
            position = [NODES[a][channel] for a in stretch[:-1]]
            rebuilt = reshaped_stretch(values, stretch, [gains[k] for k in position], weights)
            if rebuilt:
                for node, value in zip(stretch, rebuilt):
                    shifted_values[node] = value
    return shifted_values


def lead_of(values, channel, peak):
    """How far the stated step's mean rises past the largest other one."""
    steps = mean_steps(values, channel)
    return steps[peak] - max(s for k, s in enumerate(steps) if k != peak)


def with_mean_curve(look, values, channel):
    """values with the channel's mean curve along its own axis climbing fastest at the stated step."""
    peak = stated_peak(look, channel)
    if peak is None or not look.knob("mean_curve_peak", 0):
        return values
    steps = mean_steps(values, channel)
    if lead_of(values, channel, peak) >= LEAD:
        return values
    profile = step_profile(peak, steps)
    weights = [smoothstep(d / CALM_REACH) for d in listed_distance(look, channel)]

    def reshaped(size):
        return shifted(look, values, channel, weights, [size * p / max(m, TINY_STEP) for p, m in zip(profile, steps)])

    sizes = [0.0, 0.01]
    leads = [lead_of(values, channel, peak), lead_of(reshaped(0.01), channel, peak)]
    for _ in range(ROUNDS):
        if leads[-1] == leads[-2]:
            break
        size = sizes[-1] + (LEAD - leads[-1]) * (sizes[-1] - sizes[-2]) / (leads[-1] - leads[-2])
        sizes.append(size)
        leads.append(lead_of(reshaped(size), channel, peak))
        if abs(leads[-1] - LEAD) < LEAD / 10:
            break
    return reshaped(sizes[-1])
