"""Where the table bends most sharply: on one channel, along one axis, at one place.

A look may say where its largest second difference lies (`target largest_bend_elsewhere C a k 0`:
no second difference as large as the table's largest lies anywhere but on channel C along axis
a, centred at a = k). With the stated largest size (`target max_second_diff`) and
`model placed_bend 1`, the generator bends the field there: on the line along a whose
bend at k upward is largest already, the values at k and k + 1 sink (the later by half
as much), so the bend at k grows to a few codes under the stated size while the bend
before it only flattens; the lines next to it take the same change and those beyond
a fading share of it, across the two other axes, so no bend across them stands out. The
bend cap then keeps every other bend under the stated size, and the settling on codes
takes every bend elsewhere a code under the one at the place and that one to the size.
"""

from lookfile import CHANNELS, SIZE, STRIDES, index_node, node_index
from places import AXES

# The bend at the place is shaped this many codes under the stated size: the cap leaves it be
# and the settling takes it the rest of the way.
SHAPED_UNDER_CODES = 3
# How much the node after the place sinks, as a share of the place's own sinking.
FOLLOW_SHARE = 0.5
# Lines within PLATEAU nodes across take the whole change, so that several bends at the place
# lie a few codes under the size and the settling finds one that takes it exactly; the change
# fades out over PATCH_REACH nodes beyond.
PLATEAU = 1
PATCH_REACH = 3
# The bends at the place the settling may take to the size: a few codes under it, so that no
# move is more than a few codes.
EXACT_UNDER_CODES = 8
MICRO = 1000000


def placed_bend(look):
    """(channel, axis, centre) of the stated place of the largest bend, or None."""
    places = [(CHANNELS.index(args[0]), AXES.index(args[1]), int(args[2]))
              for kind, args, _ in look.targets if kind == "largest_bend_elsewhere"]
    return places[0] if places else None


def shaped_place(look):
    place = placed_bend(look)
    return place if place and look.knob("placed_bend", 0) else None


def at_place(place, channel, triple):
    """Whether a triple of node indices (along one axis, in order) is centred at the place."""
    bend_channel, axis, centre = place
    first, middle, _ = (index_node(i) for i in triple)
    return channel == bend_channel and first[axis] != middle[axis] and middle[axis] == centre


def stated_size(look):
    return next((value for kind, _, value in look.targets if kind == "max_second_diff"), None)


def along(node, axis, position):
    moved = list(node)
    moved[axis] = position
    return node_index(*moved)


def fade(distance):
    beyond = max(distance - PLATEAU, 0)
    return (1.0 - beyond / PATCH_REACH) ** 2 if beyond < PATCH_REACH else 0.0


def patch(axis, line):
    """{a node of each line beside line: its share of the change}, across the two other axes."""
    others = [a for a in range(3) if a != axis]
    reach = PLATEAU + PATCH_REACH
    shares = {}
    for du in range(1 - reach, reach):
        for dv in range(1 - reach, reach):
            node = [0, 0, 0]
            node[others[0]], node[others[1]] = line[0] + du, line[1] + dv
            if 0 <= node[others[0]] < SIZE and 0 <= node[others[1]] < SIZE:
                shares[tuple(node)] = fade(abs(du)) * fade(abs(dv))
    return shares


def bend_at(values, axis, node, centre):
    before, middle, after = (values[along(node, axis, p)] for p in (centre - 1, centre, centre + 1))
    return after - 2 * middle + before


def changed(values, look, channel, place, node, wanted):
    """values with the line through node (at the place) and those beside it sunk at the centre and
    after it: the lines next to it each to the wanted bend, those beyond by a share of the line's
    own sinking."""
    _, axis, centre = place
    shares = patch(axis, tuple(node[a] for a in range(3) if a != axis))
    sink = (wanted - bend_at(values, axis, node, centre)) / (2 - FOLLOW_SHARE)
    moved = list(values)
    for node, share in shares.items():
        if share == 1:
            share = (wanted - bend_at(values, axis, node, centre)) / (2 - FOLLOW_SHARE) / sink
        for position, part in ((centre, 1.0), (centre + 1, FOLLOW_SHARE)):
            i = along(node, axis, position)
            if (i, channel) not in look.fixed:
                moved[i] -= share * part * sink
    return moved, list(shares)


def keeps_order(values, axis, centre, starts):
    """Whether each patch line still rises, off its zeros, from before the centre to after it."""
    for node in starts:
        line = [values[along(node, axis, p)] for p in range(centre - 1, centre + 3)]
        if min(line[1:]) <= 0 or any(b <= a for a, b in zip(line, line[1:]) if a > 0):
            return False
    return True


def with_placed_bend(look, values, channel):
    """values bent at the stated place to a few codes under the stated size."""
    place, size = shaped_place(look), stated_size(look)
    if place is None or size is None or place[0] != channel:
        return values
    _, axis, centre = place
    wanted = size - SHAPED_UNDER_CODES / look.levels
    nodes = sorted((node for node in map(index_node, range(SIZE ** 3)) if node[axis] == centre),
                   key=lambda node: -bend_at(values, axis, node, centre))
    for node in nodes:
        moved, starts = changed(values, look, channel, place, node, wanted)
        if keeps_order(moved, axis, centre, starts):
            return moved
    return values


def exact_candidate(look, place, channel, triple, size):
    """Whether the settling may take a bend to the stated size: at the place and a few codes
    under the size, where a look places its largest bend; anywhere otherwise."""
    if place is None:
        return True
    near = stated_size(look) - EXACT_UNDER_CODES / look.levels
    return at_place(place, channel, triple) and size >= near


def micro(size):
    return round(size * MICRO)


class BendPlaceMeasures:
    """Mixed into metrics.Measures: self.values are the channels' floats."""

    def m_largest_bend_elsewhere(self, name, axis, centre):
        place = (CHANNELS.index(name), AXES.index(axis), int(centre))
        bends = []
        for a, stride in enumerate(STRIDES):
            for channel, column in enumerate(self.values):
                bends += [(micro(abs(column[i + stride] - 2 * column[i] + column[i - stride])),
                           at_place(place, channel, (i - stride, i, i + stride)))
                          for i in range(SIZE ** 3) if 0 < index_node(i)[a] < SIZE - 1]
        largest = max(size for size, _ in bends)
        return sum(size >= largest and not placed for size, placed in bends)
