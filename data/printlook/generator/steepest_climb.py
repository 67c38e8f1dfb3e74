"""The table's steepest step where the look puts it: an S-shaped climb.

A look may say where the table steps furthest between neighbours (`only largest_step
C A BOX` with a one-node box, places.py). Where the model climbs fastest over the
last steps into a bright corner instead, the climb is reshaped: from a toe at node
`model climb_from` of the axis, each line along A near the stated place is blended
towards an S through its own values at the toe and at the far end of the line,
steepest at the stated step. The S is a level floor of `climb_floor` under a bell
of steps, `climb_skew` times as wide after the stated step as before it (a climb
that eases into the corner moves the line less), its width chosen so that the
stated line climbs by the stated largest step there; every other line starts and
ends where it did, so it climbs less.

The blend is whole within `climb_keep_U` nodes of the place across each other
axis U and fades over `climb_fade_U` nodes beyond. Lines nearer the place lift
more, so along the channel's own axis each lifted line keeps a share of the rise
the field had there: no fall appears that the look does not state. The step cap
(step_cap.py) then holds every other step a little under the stated size.
"""

import itertools
import math

from falls import held_falls, own_lines
from lookfile import CHANNELS, SIZE, index_node, node_index
from places import AXES, read_place
from remap import smoothstep

# Share of the field's own rise across the climb that every lifted line keeps.
KEPT_RISE = 0.25
# Bisection rounds for the bell's width: far below a code at the stated step.
WIDTH_ROUNDS = 60


def climb_place(look):
    """(channel, axis, node) of the look's stated steepest step, or None."""
    for words in look.places:
        kind, arguments, box, _ = read_place(words)
        if kind == "largest_step" and all(low == high for low, high in box):
            return CHANNELS.index(arguments[0]), AXES.index(arguments[1]), tuple(low for low, _ in box)
    return None


def step_weights(toe, peak, width, floor, skew):
    """Each step's share of the climb from the toe to the far end: a bell about the peak step,
    skew times as wide after it as before."""
    weights = [floor + math.exp(-0.5 * ((k - peak) / (width * (skew if k > peak else 1))) ** 2)
               for k in range(toe, SIZE - 1)]
    total = sum(weights)
    return [w / total for w in weights]


def bell_width(toe, peak, floor, skew, share):
    """The bell's width that gives the peak step the wanted share of the climb."""
    narrow, wide = 0.05, float(SIZE)
    for _ in range(WIDTH_ROUNDS):
        width = (narrow + wide) / 2
        if step_weights(toe, peak, width, floor, skew)[peak - toe] > share:
            narrow = width
        else:
            wide = width
    return (narrow + wide) / 2


def blend_share(look, node, place, axis):
    """How much of the S a node takes: whole near the place across the other axes, fading beyond."""
    share = 1.0
    for other in range(3):
        if other == axis:
            continue
        keep = look.knob("climb_keep_" + AXES[other], 0)
        fade = look.knob("climb_fade_" + AXES[other], 1)
        share *= 1 - smoothstep(max(0, abs(node[other] - place[other]) - keep) / fade)
    return share


def with_steepest_climb(look, values, channel):
    """values with the lines near the stated steepest step blended towards an S that is steepest there."""
    place = climb_place(look)
    toe = int(look.knob("climb_from", 0))
    if place is None or place[0] != channel or not toe:
        return values
    _, axis, node = place
    cap = [value for kind, args, value in look.targets if kind == "largest_step" and not args][0]
    stride = SIZE ** (2 - axis)
    start = node_index(*node) - (node[axis] - toe) * stride
    rise = values[start + (SIZE - 1 - toe) * stride] - values[start]
    floor, skew = look.knob("climb_floor", 0), look.knob("climb_skew", 1)
    weights = step_weights(toe, node[axis], bell_width(toe, node[axis], floor, skew, cap / rise), floor, skew)
    climbed = list(itertools.accumulate(weights))
    shaped = list(values)
    for whole_line in own_lines(axis):
        line = whole_line[toe:]
        share = blend_share(look, index_node(line[0]), node, axis)
        if share == 0:
            continue
        low, high = values[line[0]], values[line[-1]]
        if high <= low:
            continue
        # The far end keeps its own value, untouched by the rounding of the summed shares.
        for j, done in zip(line[1:-1], climbed):
            if (j, channel) not in look.fixed:
                shaped[j] = values[j] + share * (low + (high - low) * done - values[j])
    return without_new_own_falls(look, values, shaped, channel)


def without_new_own_falls(look, values, shaped, channel):
    """shaped keeping, along the channel's own axis, a share of each rise of values: lines
    across the climb lift less the further they are from its place, and where the field
    is nearly level across them that would turn into falls the look does not state."""
    def least_rise(before, node):
        rise = values[node] - values[before]
        return -KEPT_RISE * rise if rise >= 0 else math.inf
    return held_falls(look, shaped, channel, least_rise)
