"""Per-channel tone curves through the grey axis of a look.

A monotone cubic (Fritsch-Carlson) keeps the curve free of overshoot between the
grey nodes, so flat stretches such as a raised black floor stay flat. Outside
[0, 1] the curve goes on linearly: below black with the slope of the toe, above
white with a gain on the shoulder's slope, so that colours pushed past the grey
range still move smoothly.
"""

import bisect


def hermite(start, start_slope, end, end_slope, t):
    """The cubic from start to end over t in [0, 1] with the given slopes (per unit of t)."""
    t2, t3 = t * t, t * t * t
    return ((2 * t3 - 3 * t2 + 1) * start + (t3 - 2 * t2 + t) * start_slope
            + (-2 * t3 + 3 * t2) * end + (t3 - t2) * end_slope)


class ToneCurve:
    def __init__(self, xs, ys, low_slope, high_gain):
        self.xs = list(xs)
        self.ys = list(ys)
        self.slopes = self._monotone_slopes()
        last = (self.ys[-1] - self.ys[-2]) / (self.xs[-1] - self.xs[-2])
        self.low_slope = low_slope
        self.high_slope = max(last * high_gain, 1e-3)

    def _monotone_slopes(self):
        xs, ys = self.xs, self.ys
        secants = [(ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) for i in range(len(xs) - 1)]
        slopes = [secants[0]] + [
            0.0 if secants[i - 1] * secants[i] <= 0 else (secants[i - 1] + secants[i]) / 2
            for i in range(1, len(secants))
        ] + [secants[-1]]
        for i, secant in enumerate(secants):
            if secant == 0:
                slopes[i] = slopes[i + 1] = 0.0
                continue
            a, b = slopes[i] / secant, slopes[i + 1] / secant
            norm = a * a + b * b
            if norm > 9:
                scale = 3 / norm ** 0.5
                slopes[i], slopes[i + 1] = scale * a * secant, scale * b * secant
        return slopes

    def __call__(self, x):
        xs, ys = self.xs, self.ys
        if x <= xs[0]:
            return ys[0] + (x - xs[0]) * self.low_slope
        if x >= xs[-1]:
            return ys[-1] + (x - xs[-1]) * self.high_slope
        # Inside the span: the last segment starting at or below x.
        i = bisect.bisect_right(xs, x) - 1
        h = xs[i + 1] - xs[i]
        return hermite(ys[i], h * self.slopes[i], ys[i + 1], h * self.slopes[i + 1], (x - xs[i]) / h)

    def inverse(self, y, hint):
        """The input giving y; on a flat stretch the one nearest to hint."""
        xs, ys = self.xs, self.ys
        if y < ys[0]:
            return xs[0] + (y - ys[0]) / self.low_slope
        if y > ys[-1]:
            return xs[-1] + (y - ys[-1]) / self.high_slope
        first = self._bisect(lambda x: self(x) >= y)
        last = self._bisect(lambda x: self(x) > y)
        return min(max(hint, first), last)

    def _bisect(self, reached):
        lo, hi = self.xs[0], self.xs[-1]
        for _ in range(60):
            mid = (lo + hi) / 2
            if reached(mid):
                hi = mid
            else:
                lo = mid
        return hi


def grey_curves(look, fixed_values):
    """One tone curve per channel through the look's grey nodes."""
    from lookfile import SIZE, TOP, node_index

    low_gain = look.knob("low_slope_gain", 1.0)
    high_gain = look.knob("high_slope_gain", 2.0)
    curves = []
    for channel in range(3):
        knots = [(i / TOP, fixed_values[(node_index(i, i, i), channel)])
                 for i in range(SIZE) if (node_index(i, i, i), channel) in fixed_values]
        xs = [x for x, _ in knots]
        ys = [y for _, y in knots]
        rising = [(ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) for i in range(len(xs) - 1)
                  if ys[i + 1] > ys[i]]
        # The toe's steepest early slope: a raised floor ends in a nearly flat
        # step, and extending that would turn small dips below black into huge moves.
        curves.append(ToneCurve(xs, ys, max(rising[:3]) * low_gain, high_gain))
    return curves
