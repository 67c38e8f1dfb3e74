"""How often and how deep each channel dips as its own input coordinate rises.

A print's dyes do not rise strictly everywhere: along its own axis a channel
dips now and then, and a look states how often and how deep. Every step of a
channel along its own axis goes through one continuous, monotone map of step
sizes: steps below a threshold become falls scaled to the stated depth, steps
just above it are eased onto small rises, and larger steps stay. Because the map
depends on the step alone, neighbouring lines change alike and the field stays
smooth. What a line gains or loses is taken from (or given back to) its rises in
proportion, so both ends of every line stay where they were; the bound nodes are
pulled back afterwards. The threshold and depth are refined against the finished
table, since rounding to codes turns the shallowest falls into flat steps.
"""

from fall_places import fall_placing
from lookfile import CHANNELS, SIZE, STRIDES
from remap import GREY_SHARES, restore, split_value

ROUNDS = 6


# How far a shaping may move a stated mean or the steepest step.
DRIFT = 0.002


class Refining:
    """How the shaping refines its aim and keeps each line's ends.

    rounds and power: how often it corrects its aim and how much of each correction it takes
    (1 the whole; less damps it, for fields whose count and depth pull each other back and forth).
    from_falls: what a line gains is taken from its falls rather than its rises, for lines that
    mostly fall. deepening: how much deeper than the unshaped field's deepest a fall may become.
    """

    def __init__(self, rounds=ROUNDS, power=1.0, from_falls=False, deepening=DRIFT):
        self.rounds, self.power, self.from_falls, self.deepening = rounds, power, from_falls, deepening


WHOLE = Refining()


def stated_falls(look, channel):
    """(count, depth) of the channel's own-axis falls, each None when not stated."""
    found = {kind: value for kind, args, value in look.targets
             if kind in ("falls", "largest_fall") and args == [CHANNELS[channel]]}
    return found.get("falls"), found.get("largest_fall")


def own_lines(channel):
    """Node indices of every line along the channel's own axis, in order."""
    stride = STRIDES[channel]
    others = [s for s in STRIDES if s != stride]
    return [[u * others[0] + v * others[1] + k * stride for k in range(SIZE)]
            for u in range(SIZE) for v in range(SIZE)]


def held_falls(look, values, channel, limit, placed=None):
    """values with every free own-axis step but the placed one falling no deeper than
    limit(before, node). Each line is walked up, so a node held up holds up the next in turn."""
    values = list(values)
    for line in own_lines(channel):
        for before, node in zip(line, line[1:]):
            if (before, node) != placed and (node, channel) not in look.fixed:
                values[node] = max(values[node], values[before] - limit(before, node))
    return values


# Read only: every score of every shaping looks along all three axes.
EVERY_AXIS_LINES = [own_lines(axis) for axis in range(3)]


def own_steps(values, lines):
    return [values[b] - values[a] for line in lines for a, b in zip(line, line[1:])]


class StepMap:
    """Steps below `threshold` fall by `gain` times their distance from it."""

    def __init__(self, threshold, gain):
        self.threshold = threshold
        self.gain = gain
        self.ease_end = abs(threshold) + max(threshold, 0.0)

    def mapped(self, line, steps):
        """The mapped steps of a line (their start nodes are what a placed map looks at)."""
        return [self(step) for step in steps]

    def __call__(self, step):
        if step < self.threshold:
            return self.gain * (step - self.threshold)
        if step < self.ease_end:
            return self.ease_end * (step - self.threshold) / (self.ease_end - self.threshold)
        return step


def reshaped_line(values, line, step_map, from_falls=False):
    """The line rebuilt from its mapped steps, its rises (or, from_falls, its falls) rescaled so
    that its far end stays."""
    steps = [values[b] - values[a] for a, b in zip(line, line[1:])]
    mapped = step_map.mapped(line, steps)
    kind = (lambda m: m < 0) if from_falls else (lambda m: m > 0)
    taken = sum(m for m in mapped if kind(m))
    scale = 1 - (sum(mapped) - sum(steps)) / taken if taken else 1.0
    levels = [values[line[0]]]
    for m in mapped:
        levels.append(levels[-1] + (m * scale if kind(m) else m))
    return levels


def reshaped(values, lines, step_map, from_falls=False):
    column = list(values)
    for line in lines:
        for node, value in zip(line, reshaped_line(values, line, step_map, from_falls)):
            column[node] = value
    return column


def measured(values, lines, placing=None):
    """(count, depth) of the falls of finished values along their own axis (in the placed box
    only, where later passes bridge the others), their steepest step along any axis and their mean."""
    falls = [-s for s in (placing.steps(values, lines) if placing else own_steps(values, lines)) if s < 0]
    steepest = max(abs(s) for lines_along in EVERY_AXIS_LINES for s in own_steps(values, lines_along))
    return len(falls), max(falls, default=0.0), steepest, sum(values) / len(values)


def step_map_for(ordered, count, depth):
    threshold = split_value(ordered, round(count)) if count > 0 else ordered[0] - 1e-9
    reach = threshold - ordered[0]
    return StepMap(threshold, depth / reach if depth is not None and reach > 0 else 1.0)


def miss(got, wanted, scale):
    """How far a measure is from its stated value, relative to the value; 0 when not stated."""
    return 0.0 if wanted is None else abs(got - wanted) / max(wanted, scale)


def shape_channel(column, axis, anchors, finish, stated, limits, refining=WHOLE, placing=None):
    """The best of the unshaped channel and a few refined shapings of its steps along axis.

    A channel whose dips are part of its colour (deep, wide, close to bound
    nodes) cannot be shaped without moving its mean or leaving a steep step or
    a deeper dip at those nodes, where the pulled-back bound node stands out of
    the reshaped field; it stays as it is.
    """
    lines = own_lines(axis)
    ordered = sorted(placing.steps(column, lines) if placing else own_steps(column, lines))
    want_count, want_depth = stated
    count = want_count if want_count is not None else sum(s < 0 for s in ordered)
    depth = want_depth
    keep_mean, stated_steepest = limits
    _, unshaped_depth, steepest, mean = measured(finish(column), lines)
    steepest = max(steepest + DRIFT, stated_steepest)
    deepest = max(unshaped_depth + refining.deepening, want_depth or 0.0)

    def score(values):
        got_count, got_depth, got_steepest, got_mean = measured(finish(values), lines, placing)
        error = miss(got_count, want_count, 10) + miss(got_depth, want_depth, 0.002)
        if got_steepest > steepest or got_depth > deepest or (keep_mean and abs(got_mean - mean) > DRIFT):
            error = float("inf")
        return error, got_count, got_depth

    best = (score(column)[0], column)
    for _ in range(refining.rounds):
        step_map = step_map_for(ordered, count, depth)
        step_map = placing.wrap(step_map) if placing else step_map
        shaped = restore(reshaped(column, lines, step_map, refining.from_falls), anchors)
        error, got_count, got_depth = score(shaped)
        best = min(best, (error, shaped), key=lambda pair: pair[0])
        if error < 0.005:
            break
        if want_count is not None:
            # Rounding loses a share of the shallowest falls; aim past it by that share.
            aimed = count * (want_count / got_count) ** refining.power if got_count else count * 2 + 1
            count = min(aimed, len(ordered))
        if want_depth is not None and got_depth > 0:
            depth *= (want_depth / got_depth) ** refining.power
    return best[1]


def shape_falls(look, channel, column, anchors, finish):
    """One channel's values with its own-axis falls brought to the stated count and depth.

    finish(values) gives the channel's values as they are written out after the
    passes that follow; the falls are counted there.
    """
    stated = stated_falls(look, channel)
    if stated == (None, None):
        return column
    shaped = shape_along(look, channel, channel, column, anchors, finish, stated, placing=fall_placing(look, channel))
    if look.knob("falls_off_grey_" + CHANNELS[channel], 0):
        return shaped_off_grey(channel, column, shaped, anchors)
    return shaped


def shaped_off_grey(channel, column, shaped, anchors):
    """The shaping brought in gradually with the distance from the grey axis.

    Reshaping a line moves all its nodes but the bound grey one, which the pull back
    leaves standing out of the line as a ridge along the whole axis; near the axis the
    model's own steps are kept instead, as the remaps keep them."""
    own = {node: value for (node, c), value in anchors.items() if c == channel and value > 0}
    blended = [v + (s - v) * share for v, s, share in zip(column, shaped, GREY_SHARES)]
    return restore(blended, own)


def shape_along(look, channel, axis, column, anchors, finish, stated, refining=WHOLE, placing=None):
    """One channel's values with its falls along axis brought to stated (count, depth)."""
    # A listed zero only has to end at or below zero.
    own = {node: value for (node, c), value in anchors.items()
           if c == channel and (value > 0 or column[node] > 0)}
    # A mean the bow settles afterwards (rank_means.py) need not be kept here.
    keep_mean = any(kind == "mean" and args == [CHANNELS[channel]] for kind, args, _ in look.targets) \
        and not look.knob("mean_by_rank_" + CHANNELS[channel], 0)
    steps = [value for kind, args, value in look.targets
             if kind == "largest_step" or (kind == "largest_step_along" and args == ["rgb"[channel]])]
    return shape_channel(column, axis, own, finish, stated, (keep_mean, max(steps, default=0.0)), refining, placing)
