"""Measures of where a channel's zeros lie, plane by plane and row by row.

A look may state how many zeros each plane of constant r holds, that the rows
(r, g) of some planes are 0 from a first b up to the blue face, where that first
b is lowest and that it never comes lower in a higher plane. A row's first zero
is SIZE when the row has none.
"""

from lookfile import CHANNELS, SIZE, TOP, node_index


class ZeroPlaceMeasures:
    """Mixed into metrics.Measures: reads self.values."""

    def _zero_bs(self, name, r, g):
        v = self.values[CHANNELS.index(name)]
        return [b for b in range(SIZE) if v[node_index(int(r), int(g), b)] == 0]

    def _first_zero(self, name, r, g):
        zeros = self._zero_bs(name, r, g)
        return zeros[0] if zeros else SIZE

    def _profile(self, name, r):
        return [self._first_zero(name, r, g) for g in range(SIZE)]

    def m_zeros_in_plane(self, name, r):
        return sum(len(self._zero_bs(name, r, g)) for g in range(SIZE))

    def m_zeros_in_box(self, name, r0, r1, g0, g1, b0, b1):
        return sum(int(b0) <= b <= int(b1) for r in range(int(r0), int(r1) + 1)
                   for g in range(int(g0), int(g1) + 1) for b in self._zero_bs(name, r, g))

    def m_rows_not_to_face(self, name, r0, r1, g0, g1):
        """Rows that are not 0 from their first zero through to the face b = 32."""
        def runs_to_face(zeros):
            return bool(zeros) and zeros == list(range(zeros[0], SIZE))

        return sum(not runs_to_face(self._zero_bs(name, r, g))
                   for r in range(int(r0), int(r1) + 1) for g in range(int(g0), int(g1) + 1))

    def m_first_zero(self, name, r, g):
        return self._first_zero(name, r, g)

    def m_first_zero_min(self, name, r):
        return min(self._profile(name, r))

    def m_first_zero_min_rows(self, name, r):
        profile = self._profile(name, r)
        return profile.count(min(profile))

    def m_first_zero_lower_above(self, name, r0, r1):
        """Rows whose first zero lies lower than the same row's in the plane below."""
        return sum(self._first_zero(name, r, g) < self._first_zero(name, r - 1, g)
                   for r in range(int(r0) + 1, int(r1) + 1) for g in range(SIZE))

    def m_first_zero_bowl_breaks(self, name, r0, r1):
        """Steps of the first-zero profile over g that fall going away from its lowest rows."""
        breaks = 0
        for r in range(int(r0), int(r1) + 1):
            profile = self._profile(name, r)
            low = profile.index(min(profile))
            breaks += sum(profile[g - 1] < profile[g] for g in range(1, low + 1))
            breaks += sum(profile[g + 1] < profile[g] for g in range(low, TOP))
        return breaks
