"""Off-node lookups the look states: the free corners of each are fitted to give its result."""

import itertools

from codes import code_text
from lookup import tetrahedral

# The farthest, in codes, a corner moves to hit a lookup's stated result.
CODE_REACH = 6


def fit_lookups(look, texts):
    """Moves the free corners of an off-node lookup so that it gives the stated result."""
    for point, expected in look.lookups:
        table = [[float(t) for t in column] for column in texts]
        _, corners, weights = tetrahedral(table, point)
        used = [(c, w) for c, w in zip(corners, weights) if w > 0]
        for channel, wanted in enumerate(expected):
            movable = [c for c, _ in used if (c, channel) not in look.fixed]
            if wanted is None or not movable or len(used) == 1:
                continue
            start = {c: round(table[channel][c] * look.levels) for c in movable}
            best = None
            for steps in itertools.product(range(-CODE_REACH, CODE_REACH + 1), repeat=len(movable)):
                values = dict(zip(movable, (float(code_text(start[c] + s, look.levels))
                                            for c, s in zip(movable, steps))))
                got = sum(w * values.get(c, table[channel][c]) for c, w in used)
                if best is None or abs(got - wanted) < best[0]:
                    best = (abs(got - wanted), steps)
            for c, step in zip(movable, best[1]):
                texts[channel][c] = code_text(start[c] + step, look.levels)


def off_node_corrections(look, texts):
    """Targets for the free corners of off-node lookups, sharing out what they miss."""
    table = [[float(t) for t in column] for column in texts]
    corrections = {}
    for point, expected in look.lookups:
        got, corners, weights = tetrahedral(table, point)
        for channel, wanted in enumerate(expected):
            movable = [(c, w) for c, w in zip(corners, weights) if w > 0 and (c, channel) not in look.fixed]
            if wanted is None or len(movable) < 2:
                continue
            shift = (wanted - got[channel]) / sum(w for _, w in movable)
            corrections.update({(c, channel): table[channel][c] + shift for c, _ in movable})
    return corrections
