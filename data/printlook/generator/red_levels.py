"""Columns along the red input made level where the print barely answers it.

At either end of its exposure range a layer stops answering: in the toe of the
red layer a little more red exposure leaves the print as it was (the black
floor itself is level over the first four red planes), and past its shoulder
a little more leaves it saturated. Where the model's column along r over the
lowest planes, or the highest, already moves by no more than a couple of
hundred codes, the print is taken not to answer there at all: the column holds
one triple, the mean of the codes it replaces (or the listed triple, where the
column passes through a bound node), so that it keeps the level of its
neighbours.

Each such column repeats its triple once for every plane past its first, so
the level columns set how many distinct triples the table holds. In the toe a
column is level as far up the red axis as it stays within a spread; that
spread is bisected to the look's distinct triples count. The shoulder levels
the look's stated number of columns, those that move least over the top two
planes. A level column loses the falls of its steps along r; the stated counts
are settled again afterwards, every level column and blue run held.
"""

import copy

from blue_runs import run_nodes
from codes import code_of, code_text
from counts import settle_counts
from lookfile import SIZE, node_index
from move_guard import held_nodes

# The shoulder's columns reach over the top two planes.
SHOULDER_PLANES = 2
# Steps between neighbours that touch a node.
STEPS_PER_NODE = 6
# Bisection steps over the toe's candidate columns.
STEPS = 20


class Columns:
    """The table's columns along r, and the triple each would hold if made level."""

    def __init__(self, look, texts):
        self.look = look
        self.texts = texts
        self.codes = [[code_of(t, look.levels) for t in column] for column in texts]
        self.held = held_nodes(look)
        self.runs = run_nodes(texts)
        self.floor = tuple(column[0] for column in texts)

    def spread(self, nodes):
        return max(max(self.codes[c][i] for i in nodes) - min(self.codes[c][i] for i in nodes) for c in range(3))

    def level_triple(self, nodes):
        """The triple the nodes would share, or None where a bound value, a run or an extreme forbids it."""
        if nodes & self.runs:
            return None
        listed = {tuple(self.texts[c][i] for c in range(3)) for i in nodes
                  if all((i, c) in self.held for c in range(3))}
        if len(listed) > 1:
            return None
        triple = listed.pop() if listed else tuple(
            code_text(round(sum(self.codes[c][i] for i in nodes) / len(nodes)), self.look.levels) for c in range(3))
        if triple == self.floor or not self.keeps_held(nodes, triple) or not self.keeps_extremes(nodes, triple):
            return None
        return triple

    def keeps_held(self, nodes, triple):
        return all(float(self.texts[c][i]) == float(triple[c]) for i in nodes for c in range(3) if (i, c) in self.held)

    def keeps_extremes(self, nodes, triple):
        """Only bound nodes hold a channel's stated extremes: a level column takes none to a free node."""
        for c, (low, high) in self.look.bounds.items():
            ends = {round(low * self.look.levels), round(high * self.look.levels)}
            if code_of(triple[c], self.look.levels) in ends and any((i, c) not in self.held for i in nodes):
                return False
        return True

    def candidates(self, planes):
        """(spread, nodes, triple) of each column over planes that would change if made level."""
        found = []
        for g in range(SIZE):
            for b in range(SIZE):
                nodes = {node_index(r, g, b) for r in planes}
                triple = self.level_triple(nodes)
                if triple is not None and any(self.triple(i) != triple for i in nodes):
                    found.append((self.spread(nodes), nodes, triple))
        return found

    def triple(self, i):
        return tuple(column[i] for column in self.texts)


def toe_candidates(columns, planes):
    """Every column's level stretch from the first plane up to each of the toe's planes, least spread first."""
    found = []
    for top in range(1, planes + 1):
        found += [(spread, top, nodes, triple) for spread, nodes, triple in columns.candidates(range(top + 1))]
    return sorted(found, key=lambda c: (c[0], c[1], min(c[2])))


def deepest_stretches(chosen):
    """Of the chosen stretches, each column's highest (they all start at the first plane)."""
    deepest = {}
    for _, top, nodes, triple in chosen:
        column = min(nodes)
        if column not in deepest or deepest[column][0] < top:
            deepest[column] = (top, nodes, triple)
    return [(nodes, triple) for _, nodes, triple in deepest.values()]


def levelled(texts, stretches):
    columns = [list(column) for column in texts]
    for nodes, triple in stretches:
        for i in nodes:
            for c in range(3):
                columns[c][i] = triple[c]
    return columns


def distinct_triples(texts):
    return len(set(zip(*texts)))


def shoulder_stretches(look, texts):
    count = int(look.knob("red_shoulder_columns", 0))
    if not count:
        return []
    found = Columns(look, texts).candidates(range(SIZE - SHOULDER_PLANES, SIZE))
    return [(nodes, triple) for _, nodes, triple in sorted(found, key=lambda c: (c[0], min(c[1])))[:count]]


def toe_stretches(look, texts, wanted):
    """The toe's level stretches whose table comes nearest the wanted distinct count."""
    candidates = toe_candidates(Columns(look, texts), int(look.knob("red_toe_planes", 0)))

    def count(taken):
        return distinct_triples(levelled(texts, deepest_stretches(candidates[:taken])))

    low, high = 0, len(candidates)
    for _ in range(STEPS):
        if high - low <= 1:
            break
        middle = (low + high) // 2
        low, high = (middle, high) if count(middle) > wanted else (low, middle)
    taken = min((low, high), key=lambda taken: abs(count(taken) - wanted))
    return deepest_stretches(candidates[:taken])


def settled_beside_levels(look, texts, stretches):
    """texts with the stated counts settled again, level columns and blue runs held whole. A levelled
    node changes at most its six steps, so settling may make as many moves as those steps."""
    held = copy.copy(look)
    levelled_nodes = {i for nodes, _ in stretches for i in nodes}
    kept = levelled_nodes | run_nodes(texts)
    held.local_values = {**look.local_values, **{(i, c): texts[c][i] for i in kept for c in range(3)}}
    held.model = {**look.model, "fall_moves": max(look.knob("fall_moves", 0), STEPS_PER_NODE * len(levelled_nodes))}
    return settle_counts(held, texts)


def with_red_levels(look, texts):
    """texts with level columns in the red toe and shoulder as the look asks, its counts settled again."""
    shoulder = shoulder_stretches(look, texts)
    texts = levelled(texts, shoulder)
    wanted = next((int(value) for kind, _, value in look.targets if kind == "distinct_triples"), None)
    toe = toe_stretches(look, texts, wanted) if look.knob("red_toe_planes", 0) and wanted is not None else []
    if not shoulder + toe:
        return texts
    return settled_beside_levels(look, levelled(texts, toe), shoulder + toe)
