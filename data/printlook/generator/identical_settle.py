"""The stated count of identical neighbouring triples settled on codes.

A look's plateaus make as many identical neighbours as it states, but now and
then two neighbouring entries elsewhere round to the same triple by chance.
Those few surplus pairs are parted by moving one value of one entry by a code,
where the move guard finds every other measured property unchanged; pairs
no plateau plans go first, then the ends of plateaus, so no plateau is cut in
two.
"""

from blue_plateaus import planned_pairs, stated_identical
from codes import code_of, code_text
from lookfile import SIZE, STRIDES
from move_guard import MoveGuard, diagonal_neighbours, neighbours, same_side

# More surplus pairs than this are a shape the model lacks, not a chance rounding.
MOST_MOVES = 8


class PartingGuard(MoveGuard):
    """The move guard, blind only to the one neighbour a move means to part from."""

    partner = None

    def _keeps_neighbours(self, i, c, old, new):
        column = self.values[c]
        return all(same_side(old, new, column[j]) for j in neighbours(i) + diagonal_neighbours(i)
                   if j != self.partner)


def identical_pairs(texts):
    triples = list(zip(*texts))
    return [(i, i + s) for s in STRIDES for i in range(SIZE ** 3)
            if (i // s) % SIZE < SIZE - 1 and triples[i] == triples[i + s]]


def identical_partners(triples, i):
    """How many neighbours of node i along the axes hold its triple."""
    return sum(triples[i + d] == triples[i] for s in STRIDES for d in (-s, s)
               if 0 <= (i // s) % SIZE + d // s < SIZE)


def parting_order(look, pairs, triples):
    """Ends that may part from their pair, each with its pair: ends with no other identical
    neighbour only, pairs that no plateau plans first."""
    planned = planned_pairs(look)
    ends = []
    for i, j in pairs:
        for end, other in ((i, j), (j, i)):
            if identical_partners(triples, end) == 1:
                ends.append(((i, j) in planned, end, other))
    return [(end, other) for _, end, other in sorted(ends)]


def part(look, texts, guard, end, other):
    """Moves one value of end by a code so that it no longer equals other; whether it could.

    The parted step becomes a rise, so no count of falls moves; a channel whose own
    axis the pair lies along is moved last, since its count of level steps does."""
    guard.partner = other
    axis = next(a for a, s in enumerate(STRIDES) if abs(end - other) == s)
    step = 1 if end > other else -1
    for c in sorted(range(3), key=lambda c: c == axis):
        text = code_text(code_of(texts[c][end], look.levels) + step, look.levels)
        if guard.allows(end, c, float(text)):
            guard.moved(end, c, float(text))
            texts[c][end] = text
            return True
    return False


def settle_identical(look, texts):
    """texts with the surplus of identical neighbours over the stated count parted, where a few."""
    stated = stated_identical(look)
    if stated is None:
        return texts
    pairs = identical_pairs(texts)
    surplus = len(pairs) - stated
    if not 0 < surplus <= MOST_MOVES:
        return texts
    texts = [list(column) for column in texts]
    guard = PartingGuard(look, texts)
    triples = list(zip(*texts))
    parted = set()
    for end, other in parting_order(look, pairs, triples):
        pair = frozenset((end, other))
        if surplus == 0:
            break
        if pair not in parted and part(look, texts, guard, end, other):
            parted.add(pair)
            surplus -= 1
    return texts
