"""A look's zero places (zero_places.py) settled on codes.

The shaped field puts each channel's zeros in its stated region, but the later
passes and the rounding to codes move a few values across zero: a zero just
outside its box, a run that stops a node short of its face, one entry more or
less where two channels are both 0. Those few are settled here on codes, each
move at the edge of a region so that the runs keep their shape: a zero in the
wrong place takes the least free code where it lies beside another zero (a
value that small is allowed there) and its neighbours' level elsewhere, while
as many of the smallest values that continue a run join it, so the counts
stay. A run cut short by a small value takes it in instead.
"""

from codes import code_of, code_text, smallest_free_code
from counts import LONGEST_MOVE
from lookfile import node_index
from zero_places import (away_from_face, box_nodes, inside, joint_regions, neighbours, regions_of, run_faults,
                         towards_face)
from zero_regions import stated_count

# More faults than this are a shape the field lacks, not rounding.
MOST_FAULTS = 64
# The largest value that joins the zeros to settle the count of joint zeros, in codes: where a
# channel gives way to another it is lifted onto its floor, two codes in a thousand above 0.
LONGEST_JOIN = 3 * LONGEST_MOVE


def at_face_or_zero(codes, node, faces):
    """Whether a zero at node would continue every run: next to the face or to a zero towards it."""
    return all(towards_face(node, axis, face) is None or codes[node_index(*towards_face(node, axis, face))] == 0
               for axis, face in faces.items())


def starts_runs(codes, node, faces):
    """Whether a zero at node is the last of every run it belongs to, counted from the faces."""
    return all(away_from_face(node, axis, face) is None or codes[node_index(*away_from_face(node, axis, face))] != 0
               for axis, face in faces.items())


class Channel:
    """One channel's codes with the moves that keep its zero places."""

    def __init__(self, look, texts, channel, ranges, faces):
        self.look, self.texts, self.channel = look, texts, channel
        self.ranges, self.faces = ranges, faces
        self.codes = [code_of(t, look.levels) for t in texts[channel]]
        # The channels this one shares a joint region with: a move where one of them is 0 too
        # would change how often both are.
        self.partners = [[code_of(t, look.levels) for t in texts[a if b == channel else b]]
                         for a, b, _ in joint_regions(look) if channel in (a, b)]
        self.free = set(look.free_nodes(channel))
        self.least = smallest_free_code(look, channel) + 1
        self.rim = round(look.zero_rim * look.levels) if look.zero_rim is not None else 0
        # Where the look places its smallest positive value, no move takes it away.
        self.smallest = smallest_free_code(look, channel)

    def set(self, node, code):
        i = node_index(*node)
        self.codes[i] = code
        self.texts[self.channel][i] = code_text(code, self.look.levels)

    def alone(self, node):
        """Whether no channel sharing a joint region with this one is 0 at node."""
        return all(codes[node_index(*node)] != 0 for codes in self.partners)

    def blocker(self, node):
        """The small free value of the box that cuts a zero's run short of its face, if one does."""
        for axis, face in self.faces.items():
            nxt = towards_face(node, axis, face)
            if nxt is None or self.codes[node_index(*nxt)] == 0:
                continue
            code = self.codes[node_index(*nxt)]
            small = self.smallest < code <= LONGEST_JOIN and at_face_or_zero(self.codes, nxt, self.faces)
            return nxt if small and inside(nxt, self.ranges) and node_index(*nxt) in self.free else None
        return None

    def code_off_zero(self, node):
        """The code a zero leaving its place takes: the least free one beside another zero, which
        may lie that close to the floor, else its smallest neighbour's."""
        near = [self.codes[node_index(*n)] for n in neighbours(node)]
        return self.least if 0 in near else max(min(near), self.least)

    def joinable(self, allowed, longest=LONGEST_MOVE):
        """Free positive nodes of the box up to longest codes that may become 0, smallest first."""
        nodes = [n for n in box_nodes(self.ranges) if node_index(*n) in self.free]
        return sorted((n for n in nodes if self.smallest < self.codes[node_index(*n)] <= longest
                       and at_face_or_zero(self.codes, n, self.faces) and allowed(n)),
                      key=lambda n: self.codes[node_index(*n)])

    def leavable(self, allowed):
        """Free zeros of the box at the end of their runs that may take a code, none of them the
        only zero beside a value under the rim."""
        return [n for n in box_nodes(self.ranges) if node_index(*n) in self.free
                and self.codes[node_index(*n)] == 0 and starts_runs(self.codes, n, self.faces)
                and not self.holds_rim(n) and allowed(n)]

    def holds_rim(self, node):
        """Whether a zero is the only one beside some value under the rim."""
        for near in neighbours(node):
            code = self.codes[node_index(*near)]
            if 0 < code < self.rim and sum(self.codes[node_index(*n)] == 0 for n in neighbours(near)) == 1:
                return True
        return False


def settle_faults(column):
    """A run cut short by a small value takes it in, a run start elsewhere giving way; any other
    zero out of place leaves, a value that continues a run joining instead. Only paired moves are
    made, so the count stays."""
    for _ in range(MOST_FAULTS):
        faults = [n for n in run_faults(column.codes, column.ranges, column.faces) if node_index(*n) in column.free]
        if not faults:
            return
        blocker = column.blocker(faults[0])
        if blocker is not None:
            partners = column.leavable(lambda n: n != blocker and column.blocker(n) is None and column.alone(n))
            moves = [(blocker, 0)] + [(n, column.code_off_zero(n)) for n in partners[:1]]
        else:
            partners = column.joinable(lambda n: n != faults[0] and column.alone(n))
            moves = [(faults[0], column.code_off_zero(faults[0]))] + [(n, 0) for n in partners[:1]]
        if not partners:
            return
        for node, code in moves:
            column.set(node, code)


def settle_joint(look, texts, first, second, joint):
    """The stated count of nodes where two channels are both 0, all inside their joint box: the
    second channel's zeros move in or out of the joint box, its own count kept."""
    stated = stated_count(look, "both_zero", [])
    region = regions_of(look, second)
    if stated is None or not region:
        return
    column = Channel(look, texts, second, *region[0])
    other = [code_of(t, look.levels) for t in texts[first]]
    shared = lambda n: other[node_index(*n)] == 0  # noqa: E731
    misplaced = [n for n in box_nodes(column.ranges) if shared(n) and not inside(n, joint)
                 and column.codes[node_index(*n)] == 0 and node_index(*n) in column.free]
    for node in misplaced[:MOST_FAULTS]:
        column.set(node, column.code_off_zero(node))
        joining = column.joinable(lambda n: not shared(n))
        if joining:
            column.set(joining[0], 0)
    for _ in range(MOST_FAULTS):
        both = sum(a == 0 and b == 0 for a, b in zip(other, column.codes))
        if both == stated:
            return
        gaining = both < stated
        joining = column.joinable(lambda n: shared(n) == gaining and (inside(n, joint) or not shared(n)), LONGEST_JOIN)
        leaving = column.leavable(lambda n: shared(n) != gaining)
        if not joining or not leaving:
            return
        column.set(joining[0], 0)
        column.set(leaving[0], column.code_off_zero(leaving[0]))


def settle_zero_places(look, texts):
    """texts with every zero place the look states kept, where a few values broke them."""
    texts = [list(column) for column in texts]
    for channel in range(3):
        for ranges, faces in regions_of(look, channel):
            settle_faults(Channel(look, texts, channel, ranges, faces))
    for first, second, joint in joint_regions(look):
        settle_joint(look, texts, first, second, joint)
    return texts
