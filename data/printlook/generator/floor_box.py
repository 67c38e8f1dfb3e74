"""A channel below its black level only inside a stated box.

A look may state that a channel sinks under its floor value only where each
input lies in a given range: the toe's dip belongs to those colours alone. The
model's dip reaches a little wider, so outside the box a value under the floor
is mirrored just above it, scaled down to a shallow swell: the neighbouring
values keep their order among themselves (no flat shelf at the floor). Inside
the box the deepest values keep the model's dip, as many as the look states;
the shallowest, at the dip's rim, are mirrored the same way.

Cut off at the box's inner faces, a dip wider than the box would end in a
cliff; a look may ease it (`model floor_box_taper 1`): the last nodes inside
each inner face keep a growing share of their depth, so the dip climbs towards
the face and still ends under the floor.
"""

from codes import code_of
from lookfile import CHANNELS, SIZE, index_node
from zero_places import inside as in_ranges

# A mirrored value rises above the floor by this share of its depth under it: a swell far
# shallower than the dip, yet wide enough that the values stay apart on codes.
MIRROR_SHARE = 0.1
# Share of its depth a node keeps by its distance in nodes from the nearest inner face of the box.
TAPER_SHARES = (0.35, 0.7)


def stated_box(look, channel):
    for name, ranges in look.under_boxes:
        if CHANNELS.index(name) == channel:
            return ranges
    return None


def inside(node, ranges):
    return in_ranges(index_node(node), ranges)


def ranks_under_floor(look, channel, raw, stated):
    """How many of the lowest raw values go under the black level so that `stated` of them lie
    in the channel's stated box: those outside it are mirrored back above the floor later."""
    ranges = stated_box(look, channel)
    if ranges is None:
        return stated
    inside_count = 0
    for rank, node in enumerate(sorted(range(len(raw)), key=raw.__getitem__)):
        if inside_count == stated:
            return rank
        inside_count += inside(node, ranges)
    return len(raw)


def with_floor_box(look, values, channel, eased):
    """values under the floor mirrored above it outside the channel's stated box; eased(value) is
    what finishing makes of a value, which decides on which side of the floor it ends."""
    ranges = stated_box(look, channel)
    if ranges is None or look.floor is None:
        return values
    floor = float(look.floor[channel])
    # One code above the floor: the floor value itself belongs to the floor entries alone.
    least = (code_of(look.floor[channel], look.levels) + 1) / look.levels
    # Bound nodes are written as listed, whatever the field holds there.
    finished = [float(look.fixed[(node, channel)]) if (node, channel) in look.fixed else eased(value)
                for node, value in enumerate(values)]
    values = list(values)
    mirrored = set(mirrored_nodes(look, finished, channel, ranges, least))
    for node in mirrored:
        values[node] = least + MIRROR_SHARE * max(floor - finished[node], 0.0)
    if look.knob("floor_box_taper", 0):
        tapered(look, values, finished, channel, ranges, mirrored)
    return values


def tapered(look, values, finished, channel, ranges, mirrored):
    """Eases the free nodes kept under the floor next to the box's inner faces up towards the floor."""
    floor = float(look.floor[channel])
    for node, value in enumerate(finished):
        if value < floor and node not in mirrored and inside(node, ranges) and (node, channel) not in look.fixed:
            share = taper_share(index_node(node), ranges)
            values[node] = floor - share * (floor - value)


def taper_share(point, ranges):
    """Depth share at a point of the box: less the closer it lies to a face inside the cube."""
    inner = [hi - k for k, (lo, hi) in zip(point, ranges) if hi < SIZE - 1]
    distance = min(inner, default=len(TAPER_SHARES))
    return TAPER_SHARES[distance] if distance < len(TAPER_SHARES) else 1.0


def mirrored_nodes(look, values, channel, ranges, least):
    """Free nodes under the floor outside the box, and the shallowest inside it past the stated
    count of values below the floor (the bound ones count and stay)."""
    free = [node for node, value in enumerate(values) if value < least and (node, channel) not in look.fixed]
    outside = [node for node in free if not inside(node, ranges)]
    stated = [int(v) for kind, args, v in look.targets if kind == "below_floor" and args == [CHANNELS[channel]]]
    if not stated:
        return outside
    floor = float(look.floor[channel])
    rim = sorted((node for node in free if inside(node, ranges) and values[node] < floor),
                 key=lambda node: -values[node])
    bound_under = sum(value < floor for node, value in enumerate(values) if (node, channel) in look.fixed)
    surplus = bound_under + len(rim) - stated[0]
    return outside + rim[:max(surplus, 0)]
