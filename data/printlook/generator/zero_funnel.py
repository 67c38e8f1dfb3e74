"""Brings a channel's raw field down to exactly the zero blocks of zero_blocks.py.

Near a block the field is held in a funnel of the signed distance s to it (grid
steps along the surface's normal, positive outside): above a low ramp that rises
from 0 at the block's edge, so that no value outside drops to 0 or below, and
under a high ramp, so that the values fall steadily into the block, however
high the model had them there. Inside the block the field stays under the high
ramp's negative side, so the toe cuts it to 0. Smooth minima and maxima keep
the funnel's walls from leaving creases where the field meets them. The low
ramp fades out a few steps away, where the model's own values lie well above it.
"""

import weakref

from lookfile import SIZE, index_node, node_index
from remap import smoothstep
from zero_blocks import FAR, block_nodes, blocks, in_run
from zero_places import NEIGHBOUR_STEPS, in_cube

# The least distance a node has from a block's edge: the grid's nodes lie on either side of it.
NEAREST = 0.2
# Distances (grid steps) over which the low ramp fades out.
FADE_FROM, FADE_TO = 8.0, 16.0
# The low ramp's rise per step and its bend, which keep every value outside a block above 0.
LOW_SLOPE, LOW_BEND = 0.001, 0.0001
# How soft the high wall is, as a share of the largest softness that keeps every value outside above 0.
SOFT_MIN_SHARE = 0.3
# Heights further than this are no surface (a row without zeros).
NO_SURFACE = FAR / 2


def slope(height, r, g):
    """The change of a surface height per step of r and of g (one-sided at the cube's faces)."""

    def along(dr, dg):
        ends = [(d, height(r + d * dr, g + d * dg)) for d in (-1, 1)
                if 0 <= r + d * dr < SIZE and 0 <= g + d * dg < SIZE]
        ends = [(d, h) for d, h in ends if abs(h) < NO_SURFACE]
        if len(ends) == 2:
            return (ends[1][1] - ends[0][1]) / 2
        if len(ends) == 1:
            d, h = ends[0]
            return (h - height(r, g)) * d
        return 0.0

    return along(1, 0), along(0, 1)


def clipped(height):
    """A surface height held within a cube's width of the cube: further out it moves no distance
    that matters, and its slope there would only shrink the distances near it."""
    return min(max(height, -SIZE), 2 * SIZE) if abs(height) < NO_SURFACE else height


class Row:
    """A block's surfaces over one (r, g) and how steep they lie."""

    def __init__(self, block, r, g):
        self.first, self.end = block.surfaces(r, g)
        self.first_scale = self.scale(lambda r, g: clipped(block.surfaces(r, g)[0]), r, g, self.first)
        self.end_scale = self.scale(lambda r, g: clipped(block.surfaces(r, g)[1]), r, g, self.end)

    @staticmethod
    def scale(height, r, g, centre):
        if abs(centre) >= NO_SURFACE:
            return 1.0
        dr, dg = slope(height, r, g)
        return (1 + dr * dr + dg * dg) ** 0.5

    def distance(self, b):
        """Signed distance of node b of the row from the block, positive outside."""
        from_first = (self.first - b) / self.first_scale
        from_end = (b - self.end) / self.end_scale if abs(self.end) < NO_SURFACE else -FAR
        # No node lies further than the cube is wide; the surfaces climb out of it fast past the blocks.
        distance = min(max(from_first, from_end), SIZE)
        outside = not in_run(self.first, self.end, b)
        return max(distance, NEAREST) if outside else min(distance, -NEAREST)


def grid_distances(inside):
    """Chamfer distance of every node from the nearest node of a block (two sweeps, steps of
    1, sqrt 2 and sqrt 3): where a block closes, its surfaces' half-spaces no longer bound it."""
    distance = [0.0 if i in inside else FAR for i in range(SIZE ** 3)]
    # The first sweep looks back at the neighbours already visited, the second forward.
    back = [(dr, dg, db, length) for (dr, dg, db), length in NEIGHBOUR_STEPS if (dr, dg, db) < (0, 0, 0)]
    ahead = [(-dr, -dg, -db, length) for dr, dg, db, length in back]
    for order, steps in ((range(SIZE ** 3), back), (range(SIZE ** 3 - 1, -1, -1), ahead)):
        for i in order:
            r, g, b = index_node(i)
            for dr, dg, db, length in steps:
                q = (r + dr, g + dg, b + db)
                if in_cube(q):
                    distance[i] = min(distance[i], distance[node_index(*q)] + length)
    return distance


def green_distances(block):
    """Green's distances, counted along g where a column (r, b) holds zeros below: green may never
    fall as g rises, and distances that grow with g keep the funnel's walls rising with it."""
    distances = {}
    for r in range(SIZE):
        for b in range(SIZE):
            rows = [Row(block, r, g) for g in range(SIZE)]
            inside = [g for g in range(SIZE) if in_run(rows[g].first, rows[g].end, b)]
            top = max(inside) if inside else None
            for g in range(SIZE):
                along_b = max(rows[g].first - b, NEAREST)
                if top is None:
                    distances[node_index(r, g, b)] = min(along_b, SIZE)
                elif g <= top:
                    distances[node_index(r, g, b)] = -(top - g + 0.5)
                else:
                    distances[node_index(r, g, b)] = min(g - top - 0.5, along_b, SIZE)
    return distances


def soft_max(x, y, softness):
    return (x + y + ((x - y) ** 2 + softness ** 2) ** 0.5) / 2


def soft_min(x, y, softness):
    return (x + y - ((x - y) ** 2 + softness ** 2) ** 0.5) / 2


class Funnel:
    def __init__(self, look, name):
        self.high = look.knob("zero_fall_high_" + name, 0.03)
        self.high_bend = look.knob("zero_fall_high_bend_" + name, 0.01)

    @staticmethod
    def low_wall(s):
        return (LOW_SLOPE * s + LOW_BEND * s * s) * (1 - smoothstep((s - FADE_FROM) / (FADE_TO - FADE_FROM)))

    def high_wall(self, s):
        return self.high * s + self.high_bend * s * abs(s)

    def __call__(self, value, s):
        high = self.high_wall(s)
        if s < 0:
            return soft_min(value, high, -high)
        low = self.low_wall(s)
        held = soft_max(value, low, low) if low > 0 else value
        return soft_min(held, high, SOFT_MIN_SHARE * (low * high) ** 0.5)


def block_distances(look, layout):
    """(red's, green's) signed distance of every node from its block; every model run of a look
    reads the same, so they are worked out once."""
    if look in DISTANCES:
        return DISTANCES[look]
    red, green = layout
    rows = {(r, g): Row(red, r, g) for r in range(SIZE) for g in range(SIZE)}
    grid = grid_distances(block_nodes(red))
    # The block's edge lies between a zero's node and its neighbour: the surfaces' smooth distance
    # is held within the half step the grid leaves open.
    red_distances = [min(max(rows[node[:2]].distance(node[2]), grid[i] - 0.5), max(grid[i], -NEAREST))
                     for i, node in enumerate(map(index_node, range(SIZE ** 3)))]
    green_distance = green_distances(green)
    DISTANCES[look] = (red_distances, [green_distance[i] for i in range(SIZE ** 3)])
    return DISTANCES[look]


DISTANCES = weakref.WeakKeyDictionary()


def with_zero_blocks(look, field):
    """The raw field with red and green brought down to the look's zero blocks; unchanged without them."""
    layout = blocks(look)
    if layout is None:
        return field
    shaped = list(field)
    for channel, distances in enumerate(block_distances(look, layout)):
        funnel = Funnel(look, "RG"[channel])
        shaped[channel] = [funnel(value, s) for value, s in zip(field[channel], distances)]
    return shaped
