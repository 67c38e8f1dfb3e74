"""A channel's zeros shaped to the region its look states (`zero_region`, zero_places.py).

A print's dye reaches full density only for some colours, and there it stays at
full density out to the cube's face. The model cuts a channel off wherever its
field crosses zero: outside the stated box too, and where the field rises again
towards a face it leaves a run of zeros short of it. So the raw field is shaped
before the remaps:

- inside the box it is pressed down towards the faces the runs reach
  (`model zero_press_<C> D`, the depth on the faces), growing as a power of the
  depth (`zero_press_power`, per axis `zero_press_power_<a>`) and fading out
  along an axis over at least `zero_press_fade_<a>` steps;
- the cut-off is the value under which the stated count of zeros lies among
  the nodes that may be 0; every other node is lifted onto a floor that rises
  from the cut-off with its distance from them (`zero_lift_<C>` per step), so
  the channel reaches 0 with a slope, not a step;
- near the cut-off the rise is lowered by a share (`zero_toe_<C>`) that fades
  within a few widths (`zero_toe_width`) and beyond TOE_REACH steps of
  the region: leaving its zeros, the channel bends no more sharply than it
  does elsewhere.

The remaps then move the cut-off to 0 by rank, which keeps the zeros in place.
"""

import heapq
import math

from lookfile import CHANNELS, index_node, node_index
from remap import smoothstep
from zero_places import NEIGHBOUR_STEPS, box_nodes, in_cube, inside, joint_regions, regions_of, shadowed

# Width, in output value, over which the lift's floor and the field are blended:
# a hard maximum would leave a crease where the floor takes over.
SOFTNESS = 0.002
# Grid steps from the nodes that may be 0 within which the lift's floor levels off.
LIFT_REACH = 3
# Grid steps from the nodes that may be 0 beyond which the toe fades out.
TOE_REACH = 4
# The model is run a few times for one look with the same region: its distances are kept.
DISTANCES = {}


def distances_to(targets):
    """Distance in grid steps (26 neighbours) from every node to the nearest target."""
    key = tuple(sorted(targets))
    if key not in DISTANCES:
        DISTANCES.clear()
        DISTANCES[key] = spread_distances(targets)
    return DISTANCES[key]


def spread_distances(targets):
    distance = {n: 0.0 for n in targets}
    heap = [(0.0, n) for n in targets]
    heapq.heapify(heap)
    while heap:
        d, node = heapq.heappop(heap)
        if d > distance[node]:
            continue
        for (dr, dg, db), length in NEIGHBOUR_STEPS:
            other = (node[0] + dr, node[1] + dg, node[2] + db)
            if in_cube(other) and d + length < distance.get(other, math.inf):
                distance[other] = d + length
                heapq.heappush(heap, (d + length, other))
    return distance


def depth_towards(k, limits, face, fade):
    """1 on the face, falling to 0 at the box's far edge, or fade steps from the face where that is farther."""
    lo, hi = limits
    return max(1 - abs(k - face) / max(hi - lo + 1, fade), 0.0)


def press_weight(node, faces, ranges, fades, powers):
    """Growing as a power of the depth, the press comes in without a bend and is steepest at the
    face, where a field that rises towards it must be held down most."""
    weight = 1.0
    for axis, face in faces.items():
        weight *= depth_towards(node[axis], ranges[axis], face, fades[axis]) ** powers[axis]
    return weight


def smooth_max(a, b, width=SOFTNESS):
    """max(a, b) with its corner rounded over width: exact, and so no change, farther apart."""
    if abs(a - b) >= width:
        return max(a, b)
    return (a + b) / 2 + ((a - b) ** 2 + width * width) / (4 * width)


def lift_floor(distance, slope, reach):
    """How far above the cut-off a node that must stay non-zero lies at least: rising with its
    distance from the nodes that may be 0, levelling off within reach, so that only values close
    to the cut-off are lifted."""
    return slope * reach * (1 - math.exp(-distance / reach))


def toe(value, share, width):
    """A distance above the cut-off with the slope out of zero lowered by share, regained within
    a few widths."""
    if value <= 0:
        return value * (1 - share)
    return value * (1 - share * math.exp(-value / width))


def near_share(distance, reach):
    """1 within reach of the nodes that may be 0, fading out smoothly by twice as far: the toe
    belongs to the region's edge, not to every dark value of the channel."""
    return 1 - smoothstep(distance / reach - 1)


def cut_off(values, stated):
    """The value under which the stated count of the given values lies."""
    ordered = sorted(values)
    return (ordered[stated - 1] + ordered[stated]) / 2


def stated_count(look, kind, args):
    return next((int(v) for k, a, v in look.targets if k == kind and a == args), None)


def kept_positive(look, channel, ranges, faces, seeds):
    """Nodes of the box that stay above 0: the non-zero bound values in it, the given seeds, and
    every node behind them along the runs (a run that held one would hold a seed too)."""
    seeds = list(seeds) + [index_node(i) for (i, c), text in look.fixed.items()
                           if c == channel and float(text) > 0 and inside(index_node(i), ranges)]
    return {n for n in box_nodes(ranges) if any(shadowed(n, seed, faces) for seed in seeds)}


def giving_way(look, channel, ranges, faces, pressed, zeros_of):
    """Seeds where this channel stays non-zero so that it is 0 together with an earlier channel
    only inside their stated joint box, and there at the stated count of nodes: at the other's
    expected zeros outside the joint box, then at its run starts inside it, highest first."""
    seeds = []
    for first, second, joint in joint_regions(look):
        if second != channel or first not in zeros_of:
            continue
        shared = [n for n in box_nodes(ranges) if n in zeros_of[first]]
        seeds += [n for n in shared if not inside(n, joint)]
        stated = stated_count(look, "both_zero", [])
        held = kept_positive(look, channel, ranges, faces, seeds)
        overlap = [n for n in shared if inside(n, joint) and n not in held]
        for node in sorted(overlap, key=lambda n: -pressed[node_index(*n)]):
            trial = kept_positive(look, channel, ranges, faces, seeds + [node])
            if stated is None or sum(n not in trial for n in overlap) < stated:
                break
            seeds.append(node)
    return seeds


def shaped_channel(look, column, channel, ranges, faces, zeros_of):
    """The channel's raw values shaped to its region, and the nodes expected to be 0."""
    fades = [look.knob("zero_press_fade_" + axis, 0) for axis in "rgb"]
    powers = [look.knob("zero_press_power_" + axis, look.knob("zero_press_power", 2)) for axis in "rgb"]
    press = look.knob("zero_press_" + CHANNELS[channel], 0.0)
    pressed = [v - press * press_weight(index_node(i), faces, ranges, fades, powers) for i, v in enumerate(column)]
    stated = stated_count(look, "zeros", [CHANNELS[channel]])
    if stated is None:
        return pressed, set()
    seeds = giving_way(look, channel, ranges, faces, pressed, zeros_of)
    kept = kept_positive(look, channel, ranges, faces, seeds)
    free = [n for n in box_nodes(ranges) if n not in kept]
    level = cut_off([pressed[node_index(*n)] for n in free], stated)
    slope = look.knob("zero_lift_" + CHANNELS[channel], 0.0)
    distances = distances_to(free)
    share, width = look.knob("zero_toe_" + CHANNELS[channel], 0.0), look.knob("zero_toe_width", 0.03)
    shaped = []
    for i, value in enumerate(pressed):
        distance = distances[index_node(i)]
        if distance > 0:
            value = smooth_max(value, level + lift_floor(distance, slope, LIFT_REACH))
        shaped.append(level + toe(value - level, share * near_share(distance, TOE_REACH), width))
    return shaped, {n for n in free if pressed[node_index(*n)] < level}


def shapes(look, channel):
    """Whether the look shapes a channel's field to its region, or leaves its few strays to settling."""
    return any(look.knob(knob + CHANNELS[channel], 0) for knob in ("zero_press_", "zero_lift_"))


def with_zero_regions(look, field):
    """The raw field shaped to each channel's stated zero region; unchanged without one."""
    shaped, zeros_of = [], {}
    for channel, column in enumerate(field):
        for ranges, faces in regions_of(look, channel) if shapes(look, channel) else []:
            column, zeros_of[channel] = shaped_channel(look, column, channel, ranges, faces, zeros_of)
        shaped.append(column)
    return shaped
