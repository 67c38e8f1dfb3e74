"""Where a look lets its channels be 0: the `zero_region` and `zero_rim` statements.

  zero_region C r0 r1 g0 g1 b0 b1 a=k ...   channel C is 0 only inside the box, and each run
                                             of its zeros along axis a reaches the face a = k
  zero_region CD r0 r1 g0 g1 b0 b1          channels C and D are both 0 only inside the box
  zero_rim v                                every non-zero value below v has a zero of its
                                             channel among its six neighbours
  zero_top C v                              no value of channel C with a zero of it among its
                                             six neighbours is above v

`place_faults` lists every node that breaks one of them; the generator shapes
its field so that the list is empty, and the tests check it on the tables.
"""

from lookfile import CHANNELS, TOP, index_node, node_index

# The 26 neighbours of a node with their distances, in grid steps: 1, sqrt 2 and sqrt 3.
NEIGHBOUR_STEPS = [((dr, dg, db), (dr * dr + dg * dg + db * db) ** 0.5)
                   for dr in (-1, 0, 1) for dg in (-1, 0, 1) for db in (-1, 0, 1) if (dr, dg, db) != (0, 0, 0)]


def regions_of(look, channel):
    """(box, faces) of each region one channel keeps its zeros to."""
    return [(ranges, faces) for name, ranges, faces in look.zero_regions if name == CHANNELS[channel]]


def joint_regions(look):
    """(first channel, second channel, box) of each stated region where two channels are both 0."""
    return [(CHANNELS.index(name[0]), CHANNELS.index(name[1]), ranges)
            for name, ranges, _ in look.zero_regions if len(name) == 2]


def inside(node, ranges):
    return all(lo <= k <= hi for k, (lo, hi) in zip(node, ranges))


def in_cube(node):
    return all(0 <= k <= TOP for k in node)


def box_nodes(ranges):
    (r0, r1), (g0, g1), (b0, b1) = ranges
    return [(r, g, b) for r in range(r0, r1 + 1) for g in range(g0, g1 + 1) for b in range(b0, b1 + 1)]


def stepped(node, axis, step):
    """The neighbour of a node one step along an axis, or None past the cube's face."""
    moved = list(node)
    moved[axis] += step
    return tuple(moved) if 0 <= moved[axis] <= TOP else None


def neighbours(node):
    """The six neighbours of a node in the cube."""
    return [n for n in (stepped(node, axis, step) for axis in range(3) for step in (-1, 1)) if n is not None]


def towards_face(node, axis, face):
    """The next node from a node towards a face (0 or the top) along an axis, or None on it."""
    return stepped(node, axis, -1 if face == 0 else 1)


def away_from_face(node, axis, face):
    """The next node from a node away from a face along an axis, or None on the far face."""
    return stepped(node, axis, 1 if face == 0 else -1)


def shadowed(node, seed, faces):
    """Whether a node lies behind a seed as seen from the faces the runs reach: a run of zeros
    that held the node would hold the seed too."""
    return all(k == s if axis not in faces else (k >= s if faces[axis] <= s else k <= s)
               for axis, (k, s) in enumerate(zip(node, seed)))


def run_faults(values, ranges, faces):
    """Zeros of a channel outside its box, and zeros whose run stops short of a face it reaches."""
    faults = []
    for i, value in enumerate(values):
        node = index_node(i)
        if value != 0:
            continue
        if not inside(node, ranges):
            faults.append(node)
            continue
        for axis, face in faces.items():
            nxt = towards_face(node, axis, face)
            if nxt is not None and values[node_index(*nxt)] != 0:
                faults.append(node)
                break
    return faults


def rim_faults(values, rim):
    """Non-zero values below the rim with no zero among their six neighbours."""
    faults = []
    for i, value in enumerate(values):
        if 0 < value < rim:
            node = index_node(i)
            if not any(values[node_index(*n)] == 0 for n in neighbours(node)):
                faults.append(node)
    return faults


def top_faults(values, top):
    """Values above the top with a zero of their channel among their six neighbours."""
    return [index_node(i) for i in rim_nodes(values) if values[i] > top]


def rim_nodes(values):
    """Indices of the non-zero values with a zero among their six neighbours."""
    return [i for i, value in enumerate(values) if value > 0
            and any(values[node_index(*n)] == 0 for n in neighbours(index_node(i)))]


def box_text(ranges):
    return ", ".join("%s %d..%d" % (axis, lo, hi) for axis, (lo, hi) in zip("rgb", ranges))


def region_text(name, ranges, faces):
    runs = ", ".join("%s = %d" % ("rgb"[axis], face) for axis, face in sorted(faces.items()))
    return "%s is 0 only at %s%s" % (name, box_text(ranges), "; its runs reach " + runs if runs else "")


def place_faults(look, values):
    """{stated place: nodes that break it} for every zero place statement of a look, on the
    channels' values (three lists of floats)."""
    faults = {}
    for channel in range(3):
        for ranges, faces in regions_of(look, channel):
            faults[region_text(CHANNELS[channel], ranges, faces)] = run_faults(values[channel], ranges, faces)
    for first, second, ranges in joint_regions(look):
        both = [index_node(i) for i, (a, b) in enumerate(zip(values[first], values[second])) if a == 0 and b == 0]
        faults["%s and %s are both 0 only at %s" % (CHANNELS[first], CHANNELS[second], box_text(ranges))] = \
            [n for n in both if not inside(n, ranges)]
    if look.zero_rim is not None:
        for channel in range(3):
            faults["a non-zero %s below %g lies next to a zero" % (CHANNELS[channel], look.zero_rim)] = \
                rim_faults(values[channel], look.zero_rim)
    for channel, top in sorted(look.zero_tops.items()):
        faults["a %s next to a zero is at most %s" % (CHANNELS[channel], top)] = top_faults(values[channel], top)
    return faults


def zero_place_lines(look, values):
    """The report's rows of the look's zero places, with the nodes that break each."""
    faults = place_faults(look, values)
    if not faults:
        return []
    lines = ["## Zero places", "", "| stated place | nodes that break it |", "|---|---|"]
    for text, nodes in faults.items():
        shown = ", ".join(str(n) for n in nodes[:5]) + (" and %d more" % (len(nodes) - 5) if len(nodes) > 5 else "")
        lines.append("| %s | %s |" % (text, shown or "none"))
    return lines + [""]
