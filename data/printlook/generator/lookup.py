"""Tetrahedral lookup in a table of triples, the way the print look stage reads it."""

from lookfile import SIZE, node_index


def tetrahedral(table, rgb):
    scaled = [min(max(0.0 if c != c else c, 0.0), 1.0) * (SIZE - 1) for c in rgb]
    base = [int(c) for c in scaled]
    fr, fg, fb = (c - i for c, i in zip(scaled, base))
    if fr > fg and fg > fb:
        second, third = (1, 0, 0), (1, 1, 0)
    elif fr > fg and fr > fb:
        second, third = (1, 0, 0), (1, 0, 1)
    elif fr > fg:
        second, third = (0, 0, 1), (1, 0, 1)
    elif fb > fg:
        second, third = (0, 0, 1), (0, 1, 1)
    elif fb > fr:
        second, third = (0, 1, 0), (0, 1, 1)
    else:
        second, third = (0, 1, 0), (1, 1, 0)
    high, low = max(fr, fg, fb), min(fr, fg, fb)
    mid = fr + fg + fb - high - low
    weights = (1 - high, high - mid, mid - low, low)
    corners = [node_index(*(min(i + o, SIZE - 1) for i, o in zip(base, offset)))
               for offset in ((0, 0, 0), second, third, (1, 1, 1))]
    return [sum(w * table[c][k] for w, k in zip(weights, corners)) for c in range(3)], corners, weights


def lookup_corners(look):
    """Nodes whose values enter one of the look's listed lookups."""
    blank = [[0.0] * SIZE ** 3] * 3
    return {corner for point, _ in look.lookups for corner in tetrahedral(blank, point)[1]}
