"""Where the chroma of a ramp from black to a full colour peaks.

Along a ramp from black to a primary or secondary the output's chroma (largest
minus smallest channel) rises while the print's dyes build up and falls again as
the other channels climb towards the pale full-strength colour. A look may state
at which node of the ramp it peaks (`target ramp_chroma_peak CORNER K`); where
the model peaks later, the colours about the ramp past K are eased towards their
own mean (hue and lightness stay) so that their chroma comes down from the peak
by `ramp_peak_fall` per node, the ease fading out over `ramp_peak_reach` nodes
across the ramp so that no crease forms beside it.

It works on the field before finishing, whose plateaus along b (blue_plateaus.py)
give a line's low-blue nodes the field's colour at the line's threshold: the
ramp's chroma is read as the plateaus will make it, and a plateau counts as
part of the node it starts from, so a whole plateau is eased alike and its
triples stay identical.
"""

from blue_plateaus import plateau_field, with_blue_plateaus
from chroma import scaled_colours
from lookfile import SIZE, index_node, node_index
from remap import restore, smoothstep

CORNERS = {"red": (1, 0, 0), "green": (0, 1, 0), "blue": (0, 0, 1),
           "yellow": (1, 1, 0), "magenta": (1, 0, 1), "cyan": (0, 1, 1)}


def ramp_chromas(columns, corner):
    """The output chroma at each node k of the ramp from black to the corner."""
    direction = CORNERS[corner]
    chromas = []
    for k in range(SIZE):
        i = node_index(*(k * d for d in direction))
        colour = [column[i] for column in columns]
        chromas.append(max(colour) - min(colour))
    return chromas


def ramp_peaks(columns, corner):
    """The nodes of the ramp where its chroma is largest."""
    chromas = ramp_chromas(columns, corner)
    return [k for k, chroma in enumerate(chromas) if chroma == max(chromas)]


def stated_peaks(look):
    return [(args[0], int(value)) for kind, args, value in look.targets if kind == "ramp_chroma_peak"]


def ramp_scales(chromas, peak, fall):
    """Per ramp node, the share of its chroma kept: all up to the peak, then as much
    as stays under a line falling from the peak's chroma by `fall` per node."""
    return [1.0 if k <= peak or chroma <= 0 else min(1.0, (chromas[peak] - fall * (k - peak)) / chroma)
            for k, chroma in enumerate(chromas)]


def place_on_ramp(node, direction, plateaus):
    """(position along the ramp in nodes, distance from it in nodes) of a node,
    a plateau along b standing where it starts."""
    r, g, b = node
    node = (r, g, max(0.0, b - plateaus.get((r, g), 0.0)))
    length = sum(d * d for d in direction)
    k = sum(n * d for n, d in zip(node, direction)) / length
    distance = sum((n - k * d) ** 2 for n, d in zip(node, direction)) ** 0.5
    return k, distance


def scale_at(scales, k):
    lower = min(int(k), SIZE - 2)
    t = k - lower
    return (1 - t) * scales[lower] + t * scales[lower + 1]


def with_ramp_peaks(look, columns, anchors):
    """columns whose ramps from black peak in chroma no later than the look states."""
    fall = look.knob("ramp_peak_fall", 0.0)
    if not fall:
        return columns
    reach = look.knob("ramp_peak_reach", 4.0)
    plateaus = plateau_field(look)
    eased = [list(column) for column in columns]
    for corner, peak in stated_peaks(look):
        direction = CORNERS[corner]
        finished = [with_blue_plateaus(look, column) for column in eased]
        scales = ramp_scales(ramp_chromas(finished, corner), peak, fall)

        def scale_of(i, colour, direction=direction, scales=scales):
            k, distance = place_on_ramp(index_node(i), direction, plateaus)
            weight = smoothstep(1 - distance / reach)
            return 1 - weight * (1 - scale_at(scales, k)) if weight > 0 and k <= SIZE - 1 else None

        eased = scaled_colours(eased, scale_of)
    # Finishing writes the bound values anyway: only those the easing moved are
    # pulled back, so that the rest of the field keeps its shape about them.
    return [restore(column, {node: columns[channel][node] for node, c in anchors
                             if c == channel and column[node] != columns[channel][node]})
            for channel, column in enumerate(eased)]
