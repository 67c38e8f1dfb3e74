"""The look model: tone curves applied to a displaced input.

Every output channel is T_c(p_c + s_c(p) + e_c(p)) where
  - T_c is the channel's tone curve through the grey nodes (tone.py);
  - s_c is a smooth film-like shift: saturated inputs are pulled towards their
    largest channel (chroma compression that grows with code value) and darkened
    in proportion to their chroma; it vanishes on the grey axis;
  - e_c is a polyharmonic (r^3) interpolant of what the shift leaves over at the
    bound nodes, so that the bound nodes come out exactly and everything between
    them bends smoothly.
Working in the tone curve's input domain keeps highlights compressed the way a
print's shoulder compresses them, and lets clipped channels (zeros) fall out of
the curve's linear toe instead of being painted in.
"""

from lookfile import SIZE, index_node

GAMMAS = (0.5, 1.0, 1.5, 2.0, 3.0)
GRID = [tuple(c / (SIZE - 1) for c in index_node(i)) for i in range(SIZE ** 3)]


def shift_terms(p, channel, gamma):
    top, bottom = max(p), min(p)
    return top ** gamma * (top - p[channel]), -(top - bottom) * top


def lift_term(p):
    """Weight of a look's overall lift: none on the grey axis and at full chroma."""
    chroma = max(p) - min(p)
    return 4 * chroma * (1 - chroma)


def fit_shift(samples, channel):
    """Least-squares weights of the two shift terms, with the best gamma."""
    best = None
    for gamma in GAMMAS:
        sxx = sxy = syy = bx = by = 0.0
        for p, residual in samples:
            x, y = shift_terms(p, channel, gamma)
            sxx, sxy, syy = sxx + x * x, sxy + x * y, syy + y * y
            bx, by = bx + x * residual, by + y * residual
        det = sxx * syy - sxy * sxy
        if abs(det) < 1e-12:
            continue
        a = (bx * syy - by * sxy) / det
        beta = (by * sxx - bx * sxy) / det
        error = sum((r - a * x - beta * y) ** 2
                    for p, r in samples for x, y in [shift_terms(p, channel, gamma)])
        if best is None or error < best[0]:
            best = (error, gamma, a, beta)
    if best is None:
        return 1.0, 0.0, 0.0
    return best[1], best[2], best[3]


def solve(matrix, rhs):
    """Gaussian elimination with partial pivoting (small dense systems)."""
    n = len(rhs)
    rows = [matrix[i][:] + [rhs[i]] for i in range(n)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda i: abs(rows[i][col]))
        rows[col], rows[pivot] = rows[pivot], rows[col]
        head = rows[col]
        for i in range(col + 1, n):
            factor = rows[i][col] / head[col]
            if factor:
                row = rows[i]
                row[col:] = [a - factor * b for a, b in zip(row[col:], head[col:])]
    solution = [0.0] * n
    for i in range(n - 1, -1, -1):
        total = rows[i][n] - sum(rows[i][j] * solution[j] for j in range(i + 1, n))
        solution[i] = total / rows[i][i]
    return solution


def cubed_distance(p, q):
    d2 = (p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 + (p[2] - q[2]) ** 2
    return d2 * d2 ** 0.5


def fit_residual(points, values):
    """Weights of the r^3 interpolant with a linear polynomial part."""
    k = len(points)
    size = k + 4
    matrix = [[0.0] * size for _ in range(size)]
    for i, p in enumerate(points):
        for j, q in enumerate(points):
            matrix[i][j] = cubed_distance(p, q)
        for j, term in enumerate((1.0,) + p):
            matrix[i][k + j] = matrix[k + j][i] = term
    return solve(matrix, list(values) + [0.0] * 4)


class ChannelModel:
    def __init__(self, curve, channel, anchors, zero_depth, lift):
        """anchors: list of (input point, target value) of this channel."""
        self.curve = curve
        self.channel = channel
        self.lift = lift
        targets = []
        for p, value in anchors:
            wanted = -zero_depth if value <= 0 else value
            targets.append((p, curve.inverse(wanted, p[channel]) - p[channel] - lift * lift_term(p)))
        self.gamma, self.a, self.beta = fit_shift(targets, channel)
        self.points = [p for p, _ in targets]
        self.weights = fit_residual(self.points, [t - self.shift(p) + lift * lift_term(p) for p, t in targets])

    def shift(self, p):
        x, y = shift_terms(p, self.channel, self.gamma)
        return self.a * x + self.beta * y + self.lift * lift_term(p)

    def displacement(self, p, cubes):
        w = self.weights
        k = len(self.points)
        total = w[k] + w[k + 1] * p[0] + w[k + 2] * p[1] + w[k + 3] * p[2]
        for weight, cube in zip(w, cubes):
            total += weight * cube
        return total


def evaluate(models):
    """Raw model output of every node, channel by channel."""
    union = []
    slots = {}
    for model in models:
        for p in model.points:
            if p not in slots:
                slots[p] = len(union)
                union.append(p)
    maps = [[slots[p] for p in model.points] for model in models]
    out = [[0.0] * len(GRID) for _ in models]
    for i, p in enumerate(GRID):
        # cubed_distance written out: it is taken between every node and every anchor.
        cubes = [d2 * d2 ** 0.5 for d2 in [(p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 + (p[2] - q[2]) ** 2
                                           for q in union]]
        for channel, model in enumerate(models):
            own = [cubes[s] for s in maps[channel]]
            q = p[channel] + model.shift(p) + model.displacement(p, own)
            out[channel][i] = model.curve(q)
    return out
