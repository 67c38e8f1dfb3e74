"""A channel's only falls, in its first step, near one line of its own axis.

On some prints a dye sinks a touch as its own input starts to rise, but only
where the two other inputs drive it high, and only in that first step: the
shaped field, though, leaves shallow falls further along the flat toe of those
lines. A look that says where (`model toe_fall_B_r 0` and `model toe_fall_B_g
32` name the line of blue the falls centre on) has every fall past the first
step bridged by a straight climb, and the first step of the lines around that
one brought down towards the stated largest fall: fully on that line, less with
the distance from it, and eased out over the next few nodes so that each line
climbs on smoothly. How far the lowering reaches is found so that the channel
falls as often as stated.
"""

from dips import held_outside, other_inputs
from falls import own_lines, stated_falls
from lookfile import CHANNELS

# Nodes past the first step over which a line's lowering eases out.
EASE = 4
# Reach of the lowering over the other two inputs, in grid steps, and the halvings that refine it.
LEAST_REACH, MOST_REACH = 1.0, 8.0
HALVINGS = 20


def toe_centre(look, channel):
    """The other two inputs of the line the falls centre on, or None when the look names none."""
    names = [name for name in "rgb" if name != "rgb"[channel]]
    centre = [look.knob("toe_fall_%s_%s" % (CHANNELS[channel], name), None) for name in names]
    return None if None in centre else centre


def share(line, channel, centre, reach):
    """How much of the lowering a line takes: 1 on the centre line, 0 from reach away."""
    t = sum((u - c) ** 2 for u, c in zip(other_inputs(channel, line), centre)) / reach ** 2
    return (1 - t) ** 2 if t < 1 else 0.0


def eased(k):
    """The share of a line's lowering at its node k: 1 at the first step's end, easing to 0."""
    if not 1 <= k <= EASE:
        return 0.0
    x = (k - 1) / EASE
    return (1 - x) ** 2 * (1 + 2 * x)


def lowered(values, lines, channel, centre, reach, depth, fixed):
    """values whose lines near the centre fall over their first step towards depth.

    The lowering is largest at the first step's end and shrinks after it, so every
    later step only rises more."""
    values = list(values)
    for line in lines:
        weight = share(line, channel, centre, reach)
        lowering = weight * (values[line[1]] - values[line[0]] + depth)
        if lowering <= 0:
            continue
        for k, node in enumerate(line):
            if node not in fixed:
                values[node] -= lowering * eased(k)
    return values


def falls_on_codes(values, lines, levels):
    codes = [round(v * levels) for v in values]
    return sum(codes[b] < codes[a] for line in lines for a, b in zip(line, line[1:]))


def with_toe_fall(look, values, channel):
    """values with the channel's falls only in its first step, near the look's named line,
    as many as stated."""
    centre = toe_centre(look, channel)
    count, depth = stated_falls(look, channel)
    if centre is None or count is None or depth is None:
        return values
    fixed = look.fixed_nodes(channel)
    lines = own_lines(channel)
    rising = held_outside(values, lines, lambda line, k: k == 0, fixed)

    def shaped(reach):
        return lowered(rising, lines, channel, centre, reach, depth, fixed)

    def least_reach_past(falls):
        """The least reach at which the channel falls more often than falls."""
        low, high = LEAST_REACH, MOST_REACH
        for _ in range(HALVINGS):
            middle = (low + high) / 2
            low, high = (middle, high) if falls_on_codes(shaped(middle), lines, look.levels) <= falls else (low, middle)
        return high

    # The middle of the reaches that fall as often as stated: the last line to fall
    # then falls clearly and the next stays clearly above it.
    return shaped((least_reach_past(count - 1) + least_reach_past(count)) / 2)
