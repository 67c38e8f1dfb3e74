"""Where a print's red and green dye layers clip to exactly zero, laid out as smooth blocks.

A look that states the places of its zeros (`model zero_blocks 1`) gets them from
two smooth surfaces per channel over the (r, g) plane: a channel is 0 at (r, g, b)
when first(r, g) <= b <= end(r, g). Red's first b is a bowl over g, lowest at mid
green and rising towards both green ends, that climbs with r; past the planes whose
rows all run to the blue face (`FULL_PLANES`) the block narrows to a tongue
whose rows also end below the face, closing a plane later. Green's first b rises
with g, is highest in the middle red planes and keeps the fourth green row clear of
zeros there, so that row's block starts again only towards the magenta side.

The surfaces' heights are found by bisection so that each red plane holds its stated
count of zeros (`zero_red_plane_K N`), green its stated total and red and green
together the stated count of entries where both are 0. The signed distance to a
block along its surfaces' normals lets zero_funnel.py bring the values down to the
block steadily.
"""

import math
import weakref

from lookfile import SIZE, TOP, node_index
from remap import smoothstep

# Bisection rounds: the heights are found to far below a grid step.
HALVINGS = 60
# Green index of the bowl's lowest point: red's zeros start earliest a little above mid green.
BOWL_CENTRE = 18.5
# Red planes whose zero rows all run to the blue face; the tongue starts after them.
FULL_PLANES = 5
# Green rows that hold green's zeros; the rows past them rise out of the cube.
GREEN_ROWS = 4
# The red planes between which green's last row is lifted clear of zeros.
LAST_ROW_PLANES = (2, 17)
# An end this far beyond the cube means the row runs to the face; also the bisections' reach.
FAR = 1e6


def first_of(height):
    """The first b at or above a surface height (the grid is integer)."""
    return max(0, math.ceil(height - 1e-9))


def in_run(first, end, b):
    """Whether node b of a row lies in the zero run between the surface heights first and end."""
    return first_of(first) <= b <= math.floor(end + 1e-9)


def run_length(first, end):
    return max(0, min(math.floor(end + 1e-9), TOP) - first_of(first) + 1)


def plateau_middle(count_at, wanted, low, high):
    """A height in the middle of those giving wanted (count_at falling as the height rises), so
    that the surface passes no node closely; the first such height when a tie skips wanted."""
    start = bisect(count_at, wanted, low, high)
    if count_at(start) != wanted:
        return start
    return (start + bisect(count_at, wanted - 1, low, high)) / 2


def bisect(count_at, wanted, low, high):
    """The height at which count_at (falling as the height rises) first reaches wanted."""
    for _ in range(HALVINGS):
        middle = (low + high) / 2
        low, high = (middle, high) if count_at(middle) > wanted else (low, middle)
    return high


class RedBlock:
    """Red's zeros: a bowl over g climbing with r, then a closing tongue."""

    def __init__(self, look):
        self.width = look.knob("zero_red_width", 11.0)
        # How much less the bowl rises towards g = 0 than towards g = 32.
        self.low_side = look.knob("zero_red_low_side", 1.0)
        self.power = look.knob("zero_red_bowl_power", 2.0)
        self.widening = look.knob("zero_red_widening", 0.5)
        self.tongue_centre = look.knob("zero_red_tongue_centre", 15.0)
        self.tongue_width = look.knob("zero_red_tongue_width", 16.0)
        self.tongue_depth = look.knob("zero_red_tongue_depth", 10.0)
        self.tongue_first_centre = look.knob("zero_red_tongue_first_centre", 8.0)
        self.tongue_first_width = look.knob("zero_red_tongue_first_width", 8.0)
        # How much faster the first b climbs in each later tongue plane.
        self.climb = look.knob("zero_red_tongue_climb", 4.0)
        self.counts = []
        while "zero_red_plane_%d" % len(self.counts) in look.model:
            self.counts.append(int(look.knob("zero_red_plane_%d" % len(self.counts), 0)))
        self.floors = [plateau_middle(lambda a, r=r: self.plane_count(r, a), n, -SIZE, 2 * SIZE)
                       for r, n in zip(range(FULL_PLANES), self.counts)]
        # The first tongue plane's row end passes through a stated point; its count then sets how
        # far its first b climbs. Each later plane climbs `climb` times as far as the one before
        # and closes at the end height its count asks for.
        self.rises, self.tops = [], []
        anchor_g, anchor_end = look.knob("zero_red_end_row", 8), look.knob("zero_red_end_b", 22.5)
        for r, n in zip(range(FULL_PLANES, len(self.counts)), self.counts[FULL_PLANES:]):
            if not self.rises:
                self.tops.append(anchor_end + self.tongue_depth * self.tongue_dip(anchor_g))
                self.rises.append(plateau_middle(lambda rise, r=r: self.plane_count(r, rise=rise), n, 0.0, 4 * SIZE))
            else:
                self.rises.append(self.rises[0] * self.climb ** len(self.rises))
                self.tops.append(plateau_middle(lambda t, r=r: -self.plane_count(r, top=t), -n, -SIZE, 2 * SIZE))

    def bowl(self, g):
        """0 at the lowest point, 1 at both green ends."""
        if g < BOWL_CENTRE:
            return self.low_side * ((BOWL_CENTRE - g) / BOWL_CENTRE) ** self.power
        return ((g - BOWL_CENTRE) / (TOP - BOWL_CENTRE)) ** self.power

    def floor_at(self, r, level=None):
        """The bowl's lowest first b in plane r; the planes past the full ones keep the last."""
        if level is not None:
            return level
        if r < len(self.floors):
            return self.floors[r]
        return self.floors[-1]

    def first(self, r, g, level=None, rise=None):
        height = self.floor_at(r, level) + (self.width + self.widening * min(r, FULL_PLANES - 1)) * self.bowl(g)
        # Past the full planes the first b climbs, least where the tongue reaches furthest.
        spread = ((g - self.tongue_first_centre) / self.tongue_first_width) ** 2
        return height + self.rise_at(r, rise) * spread

    def rise_at(self, r, rise=None):
        if r < FULL_PLANES:
            return 0.0
        if rise is not None:
            return rise
        k = r - FULL_PLANES
        return self.rises[k] if k < len(self.rises) else self.rises[0] * self.climb ** k

    def tongue_dip(self, g):
        """How far a tongue row ends below the face: its rows from the centre up reach it."""
        return (max(0.0, self.tongue_centre - g) / self.tongue_width) ** 2

    def top_at(self, r, top=None):
        if r < FULL_PLANES:
            return FAR
        if top is not None:
            return top
        k = r - FULL_PLANES
        if k < len(self.tops):
            return self.tops[k]
        # Past the stated planes the tongue keeps closing at its last pace.
        pace = self.tops[-2] - self.tops[-1] if len(self.tops) > 1 else SIZE
        return self.tops[-1] - pace * (k - len(self.tops) + 1)

    def end(self, r, g, top=None):
        return self.top_at(r, top) - self.tongue_depth * self.tongue_dip(g)

    def plane_count(self, r, level=None, rise=None, top=None):
        if r < FULL_PLANES:
            return sum(run_length(self.first(r, g, level), FAR) for g in range(SIZE))
        return sum(run_length(self.first(r, g, rise=rise), self.end(r, g, top)) for g in range(SIZE))

    def last_plane(self):
        return len(self.counts) - 1

    def surfaces(self, r, g):
        """(first, end) of the zero run at (r, g), as real heights."""
        return self.first(r, g), self.end(r, g)


class GreenBlock:
    """Green's zeros: first b rising with g and falling towards the magenta side."""

    def __init__(self, look, red):
        self.rise = look.knob("zero_green_rise", 2.0)
        self.dark_rise = look.knob("zero_green_dark_rise", self.rise)
        self.dark_reach = look.knob("zero_green_dark_reach", 8.0)
        self.fall = look.knob("zero_green_fall", 0.0)
        self.last_row_lift = look.knob("zero_green_last_row_lift", 20.0)
        # Share of the lift kept by the last row's first plane past its gap, fading out by the face r = 32.
        self.last_row_edge = look.knob("zero_green_last_row_edge", 0.0)
        self.red = red
        total = int(look.knob("zero_green_count", 0))
        both = int(look.knob("zero_both_count", 0))
        self.tilt = 0.0
        self.level = 0.0
        self.nudges = {}

        def both_at(tilt):
            self.tilt = tilt
            self.level = bisect(self.count_at, total, -SIZE, 2 * SIZE)
            return self.both_count()

        self.tilt = bisect(both_at, both, -SIZE, SIZE)
        both_at(self.tilt)
        self.nudges = {}
        self.settle_total(total)

    def settle_total(self, total):
        """Rows that tie at the bisected level: the ones nearest their next b down take it, so
        the total comes out exact. Only planes past the overlap with red move, keeping the overlap's count."""
        missing = total - self.count_at(self.level)
        rows = [(r, g) for r in range(SIZE) for g in range(GREEN_ROWS) if r > self.red.last_plane()
                and first_of(self.first(r, g)) <= TOP + 1]
        rows.sort(key=lambda row: (self.first(*row) - (first_of(self.first(*row)) - 1), row))
        for r, g in rows[:max(0, missing)]:
            self.nudges[(r, g)] = first_of(self.first(r, g)) - 1 - self.first(r, g)

    def last_row_share(self, r):
        low, high = LAST_ROW_PLANES
        gap = smoothstep(r - low + 1) * smoothstep(high + 1 - r)
        edge = self.last_row_edge * max(0.0, min(1.0, (TOP - r) / (TOP - high - 1)))
        return max(gap, edge if r > high else 0.0)

    def first(self, r, g, level=None):
        level = self.level if level is None else level
        # The last row's lift is all but nothing on the rows below it.
        last_row = self.last_row_lift * self.last_row_share(r) * (min(g, GREEN_ROWS - 1) / (GREEN_ROWS - 1)) ** 8
        # Rows past the block's last rise steeply out of the cube, so distances across them stay short.
        beyond = SIZE * max(0.0, g - (GREEN_ROWS - 1))
        # The tilt lifts the dark red planes only; towards magenta the first b falls evenly.
        dark = self.tilt * (1 - smoothstep(r / self.dark_reach)) + self.fall * (1 - r / TOP)
        return level + dark + self.rise_at(r) * g + last_row + beyond + self.nudges.get((r, g), 0.0)

    def rise_at(self, r):
        """How fast the first b climbs with g: slowest in the dark red planes."""
        return self.dark_rise + (self.rise - self.dark_rise) * r / TOP

    def count_at(self, level):
        return sum(run_length(self.first(r, g, level), FAR) for r in range(SIZE) for g in range(GREEN_ROWS))

    def both_count(self):
        count = 0
        for r in range(SIZE):
            for g in range(GREEN_ROWS):
                red_first, red_end = self.red.surfaces(r, g)
                count += run_length(max(red_first, self.first(r, g)), red_end)
        return count

    def surfaces(self, r, g):
        return self.first(r, g), FAR


def block_nodes(block):
    """Node indices of a block's zeros."""
    nodes = set()
    for r in range(SIZE):
        for g in range(SIZE):
            first, end = block.surfaces(r, g)
            nodes.update(node_index(r, g, b) for b in range(SIZE) if in_run(first, end, b))
    return nodes


def blocks(look):
    """(red block, green block) of a look that lays out its zeros, or None."""
    if not look.knob("zero_blocks", 0):
        return None
    # Laying out the blocks bisects their counts; every model run of a look reads the same layout.
    if look not in LAYOUTS:
        red = RedBlock(look)
        LAYOUTS[look] = (red, GreenBlock(look, red))
    return LAYOUTS[look]


LAYOUTS = weakref.WeakKeyDictionary()
