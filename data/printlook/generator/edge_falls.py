"""A channel's fall along its primary's edge, only where the look says it falls.

A print's dye may sink near full exposure of its own layer: along the edge from
black to its primary the channel climbs to a top, falls for a few nodes, and,
where the fall ends before the corner, settles onto the corner's value. A look
states this as an `only fall` statement on that edge line (`in` the two other
inputs at 0); the edge is then drawn so:

- the toe: before the approach every fall of the edge is bridged by a straight climb
  to where the line is back up (the field's dips there are no part of the print's);
- the approach: from `edge_fall_lead_C` nodes before the top the line is lifted by a
  smooth amount, level at its start and ending where the line's own climb is spent,
  so the line arrives at the top level (`edge_fall_top_C`, or the field's own
  value there when the look names none);
- the fall: a half cosine from the top down to the low (the corner's value when the
  fall ends at the corner, otherwise `edge_fall_low_C`), level at both ends;
- the rest: from the low a quadratic climb, level at the low, onto the corner.

What this changes on the edge is given to the lines beside it, fully at the edge
and fading to nothing `edge_falls_width` nodes away across the other two inputs,
so the edge is no ridge or groove. Lines outside the statement's `in` box may
fall or not: the statement says nothing about them.

A look that says the channel never falls along its edge (`only fall ... nowhere`
on that line) may have it drawn so too (`model edge_rise_C 1`): the whole edge is
then a toe, every dip bridged, and the change is given to its neighbours alike.
"""

import math

from dips import bridged
from lookfile import CHANNELS, SIZE, STRIDES, TOP
from places import AXES, NOWHERE, read_place

# Nodes over which the edge is eased onto its top where the look names no lead.
DEFAULT_LEAD = 4


def edge_boxes(look, channel):
    """The boxes of the look's `only fall` statements on the channel's own edge."""
    for words in look.places:
        kind, arguments, box, within = read_place(words)
        if kind == "fall" and arguments == (CHANNELS[channel], AXES[channel]) \
                and all(within[a] == (0, 0) for a in range(3) if a != channel):
            yield box


def stated_edge_fall(look, channel):
    """(first, last) start nodes of the steps where the channel may fall along its own edge, or None."""
    return next((box[channel] for box in edge_boxes(look, channel) if box is not NOWHERE), None)


def stated_rising_edge(look, channel):
    """Whether the look says the channel never falls along its own edge and has it drawn so
    (`model edge_rise_C 1`): every dip of the edge is then bridged, as a toe is."""
    return bool(look.knob("edge_rise_" + CHANNELS[channel], 0)) and any(
        box is NOWHERE for box in edge_boxes(look, channel))


def lift_curve(t, height, end_slope):
    """Cubic Hermite from 0, level, to height with end_slope (per unit of t) at t = 1."""
    return (3 * t * t - 2 * t * t * t) * height + (t * t * t - t * t) * end_slope


def approach(levels, start, top_node, top):
    """The line from start to top_node lifted so that it reaches top there, level."""
    span = top_node - start
    own_slope = levels[top_node] - levels[top_node - 1]
    height = top - levels[top_node]
    return {k: levels[k] + lift_curve((k - start) / span, height, -own_slope * span)
            for k in range(start, top_node + 1)}


def fall(top_node, low_node, top, low):
    span = low_node - top_node
    return {k: top - (top - low) * (1 - math.cos(math.pi * (k - top_node) / span)) / 2
            for k in range(top_node, low_node + 1)}


def rest(low_node, low, end):
    span = TOP - low_node
    return {k: low + (end - low) * ((k - low_node) / span) ** 2 for k in range(low_node + 1, SIZE)}


def risen_toe(levels, before, fixed_at):
    """levels with every fall before node `before` bridged by a straight climb to where the line is back up."""
    for k in range(before):
        if levels[k + 1] < levels[k] and not fixed_at[k + 1]:
            levels = bridged(levels, k, fixed_at)
    return levels


def shaped_edge(levels, first, last, top, low, lead, fixed_at):
    """The edge line falling from node first to node last + 1 and nowhere else."""
    start = max(first - lead, 1)
    levels = risen_toe(levels, start, fixed_at)
    low_node = last + 1
    shaped = dict(approach(levels, start, first, top))
    shaped.update(fall(first, low_node, top, low))
    if low_node < TOP:
        shaped.update(rest(low_node, low, levels[TOP]))
    return [shaped.get(k, level) for k, level in enumerate(levels)]


def share(u, v, width):
    """How much of the edge's change a line takes, by its two other inputs u, v."""
    t = (u * u + v * v) / (width * width)
    return (1 - t) ** 2 if t < 1 else 0.0


def edge_node(channel, k, u, v):
    """Node index of input k on the channel's own axis with the other two inputs u, v (in axis order)."""
    others = [s for s in STRIDES if s != STRIDES[channel]]
    return k * STRIDES[channel] + u * others[0] + v * others[1]


def edge_target(look, channel, edge, fixed_at):
    """The edge line as the look's stated fall draws it."""
    name = CHANNELS[channel]
    first, last = stated_edge_fall(look, channel)
    top = look.knob("edge_fall_top_" + name, edge[first])
    low = edge[TOP] if last + 1 == TOP else look.knob("edge_fall_low_" + name, edge[TOP])
    lead = int(look.knob("edge_fall_lead_" + name, DEFAULT_LEAD))
    return shaped_edge(edge, first, last, top, low, lead, fixed_at)


def spread(values, channel, change, width, fixed):
    """values with each line along the channel's axis moved by its share of the edge's change."""
    shaped = list(values)
    reach = min(int(math.ceil(width)), SIZE)
    for u in range(reach):
        for v in range(reach):
            weight = share(u, v, width)
            for k in range(SIZE):
                i = edge_node(channel, k, u, v)
                if weight > 0 and i not in fixed:
                    shaped[i] = values[i] + weight * change[k]
    return shaped


def with_edge_falls(look, values, channel):
    """values with the channel's stated fall along its own edge built in, faded into its neighbours."""
    width = look.knob("edge_falls_width", 0)
    rising = stated_rising_edge(look, channel)
    if not width or (stated_edge_fall(look, channel) is None and not rising):
        return values
    fixed = {i: float(v) for (i, c), v in look.fixed.items() if c == channel}
    nodes = [edge_node(channel, k, 0, 0) for k in range(SIZE)]
    edge = [fixed.get(i, values[i]) for i in nodes]
    fixed_at = [i in fixed for i in nodes]
    target = risen_toe(edge, TOP, fixed_at) if rising else edge_target(look, channel, edge, fixed_at)
    return spread(values, channel, [t - e for t, e in zip(target, edge)], width, fixed)
