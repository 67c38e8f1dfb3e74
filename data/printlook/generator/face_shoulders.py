"""Listed own-axis falls on a face of the cube, reached by a smooth shoulder rather than a mound.

A channel that climbs steeply along its own input cannot fall at a listed step by
denting the step alone: the bend from a steep rise to a fall would be a spike.
A look that says so (`model listed_fall_shoulders_C 1`, with `listed_falls_C 1`)
gives the lines that hold listed steps a new run of values instead, all of them
at once: the listed steps fall by their depths, each line starts where it started
and meets its old values again a few nodes on (so bound nodes and the rest of the
line stay), and in between the change bends the field as little as it can, along
the lines and across them. That is a least-squares fit, reweighted round by round
towards the sharpest bends so that no single bend stands out, with a weight
(HOLD) that holds the values near their old ones. The search picks where the
lines meet their old values so that the sharpest bend is smallest.

The lines beside the listed ones take the change of the nearest listed line,
fading with their distance from it across each of the two other axes (a
quadratic fade over FADE_REACH nodes): quickly enough that the step beside a
listed fall still rises, slowly enough that the fade bends no line sharply. The
fit counts the bends of the faded lines too.
"""

from least_squares import least_squares, residual
from lookfile import SIZE, index_node, node_index

FADE_REACH = 8
HOLD = 0.007
# The least rise a new run keeps at an unlisted step, so codes cannot level it.
LEAST_RISE = 0.002
# Where the lines may meet their old values again, in steps beyond the last listed fall.
SHORTEST_RETURN = 4
LONGEST_RETURN = 16
REWEIGHT_ROUNDS = 8
# Bends the reweighting never weighs as nothing, so the fit stays well posed.
LEAST_WEIGHT = 1e-3


def insert(key, channel, position):
    """The node whose own coordinate is position and whose other two are key."""
    node = list(key)
    node.insert(channel, position)
    return tuple(node)


def fade(distance, reach):
    return (1.0 - distance / reach) ** 2 if distance < reach else 0.0


class Shoulders:
    """The lines of one channel's listed falls and the fit of their change."""

    def __init__(self, values, channel, nears):
        self.values, self.channel = values, channel
        self.depths = {}
        for near, depth in nears.items():
            node = index_node(near)
            key = tuple(node[a] for a in range(3) if a != channel)
            self.depths.setdefault(key, {})[node[channel]] = depth
        self.shares = {key: self.nearest_share(key) for key in ((u, v) for u in range(SIZE) for v in range(SIZE))}
        self.reached = [key for key, (_, share) in self.shares.items() if share]

    def share(self, key):
        return self.shares[key]

    def nearest_share(self, key):
        """(nearest listed line, share of its change) of a line."""
        def distances(other):
            return tuple(abs(a - b) for a, b in zip(key, other))
        other = min(self.depths, key=lambda k: (sum(distances(k)), k))
        u, v = distances(other)
        return other, fade(u, FADE_REACH) * fade(v, FADE_REACH)

    def base(self, key, position):
        return self.values[node_index(*insert(key, self.channel, position))]

    def change(self, key, position, length):
        """{unknown: coefficient} of the change of a line's value at a position."""
        if not 0 < position < length:
            return {}
        other, share = self.share(key)
        return {(other, position): share} if share else {}

    def bend(self, keys, positions, length):
        """(coefficients, constant) of the second difference through three nodes."""
        coefficients, constant = {}, 0.0
        for key, position, weight in zip(keys, positions, (1.0, -2.0, 1.0)):
            constant += weight * self.base(key, position)
            for unknown, c in self.change(key, position, length).items():
                coefficients[unknown] = coefficients.get(unknown, 0.0) + weight * c
        return coefficients, constant

    def bends(self, length):
        """Every bend the change moves: along each reached line and across it, on both other axes."""
        found = []
        for key in self.reached:
            for k in range(1, length + 1):
                found.append(self.bend([key] * 3, (k - 1, k, k + 1), length))
            for axis in (0, 1):
                if 0 < key[axis] < SIZE - 1:
                    around = [tuple(c + d * (a == axis) for a, c in enumerate(key)) for d in (-1, 0, 1)]
                    found += [self.bend(around, (k,) * 3, length) for k in range(1, length)]
        return [(coefficients, constant) for coefficients, constant in found if coefficients]

    def fit(self, length):
        """{unknown: change} of the lines meeting their old values at length, or None."""
        unknowns = [(key, k) for key in self.depths for k in range(1, length)]
        constraints = []
        for key, depths in self.depths.items():
            for k, depth in depths.items():
                wanted = -depth - (self.base(key, k + 1) - self.base(key, k))
                step = {(key, p): s for p, s in ((k + 1, 1.0), (k, -1.0)) if 0 < p < length}
                constraints.append((step, wanted))
        bends = self.bends(length)
        holds = [(HOLD, {unknown: 1.0}, 0.0) for unknown in unknowns]
        weights = [1.0] * len(bends)
        for _ in range(REWEIGHT_ROUNDS):
            terms = [(w, c, e) for w, (c, e) in zip(weights, bends)] + holds
            x = least_squares(unknowns, terms, constraints)
            sizes = [abs(residual(c, e, x)) for c, e in bends]
            sharpest = max(sizes)
            weights = [max(w * size / sharpest, LEAST_WEIGHT) for w, size in zip(weights, sizes)]
        return x, sharpest

    def rises_off_listed(self, x, length):
        """Whether every reached line still rises by LEAST_RISE at each unlisted step the change moves."""
        def moved(key, k):
            return self.base(key, k) + residual(self.change(key, k, length), 0.0, x)
        for key in self.reached:
            listed = self.depths.get(key, {})
            if any(moved(key, k + 1) - moved(key, k) < min(LEAST_RISE, self.base(key, k + 1) - self.base(key, k))
                   for k in range(length) if k not in listed):
                return False
        return True

    def gentlest(self):
        """(length, change) whose sharpest bend is least, keeping the other steps rising."""
        last = max(max(depths) for depths in self.depths.values())
        best = None
        for length in range(last + SHORTEST_RETURN, min(last + LONGEST_RETURN, SIZE - 1)):
            x, sharpest = self.fit(length)
            if self.rises_off_listed(x, length) and (best is None or sharpest < best[0]):
                best = (sharpest, length, x)
        return best and best[1:]


def with_face_shoulders(look, values, channel, nears):
    """values with each listed step of the channel {near node index: depth} reached by a shoulder."""
    shoulders = Shoulders(values, channel, nears)
    found = shoulders.gentlest()
    if found is None:
        return values
    length, x = found
    moved = list(values)
    for key in shoulders.reached:
        for k in range(1, length):
            node = node_index(*insert(key, channel, k))
            if (node, channel) not in look.fixed:
                moved[node] += residual(shoulders.change(key, k, length), 0.0, x)
    return moved
