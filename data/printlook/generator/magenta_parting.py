"""Pinks and violets part at magenta.

A print may turn its pinks (r > b > g) towards orange-red and its violets
(b > r > g) towards blue, so that each keeps its order in only part of its
entries and the rest come out with green in the middle, while every input keeps
its largest channel. Left to itself the channel model turns the paler pinks
the other way, into violet, where they lose their largest channel.

A look that asks for it (`model pink_turn SHIFT`, `model violet_turn SHIFT`)
takes each colour's hue about the grey axis towards a hue fixed by its input's:
the input's own, moved its side's SHIFT hue sectors (sixths of the circle)
towards red on the pink side and towards blue on the violet side. The move
grows out of magenta, whose colours keep their hue, and fades again past the
pink and violet centres, so the hues keep their order across the parting. How
much of a colour takes the fixed hue is full between the pink and the violet
centre and fades out towards red and blue, whose colours keep the hue the look
gives them, and in from black like the common turn. Each colour keeps its
chroma (largest minus smallest channel) and its mean, so lightness and
saturation stay; the bound nodes are pulled back afterwards.
"""

import math

from hue import HUE_POSITIONS, NODES, grey_at, turned_toward
from overall_order import black_shares
from remap import restore, smoothstep

# Hue positions (hue.hue_position) of the order centres about magenta: violet
# (b > r > g) and pink (r > b > g), and magenta between them.
VIOLET = 4.0
MAGENTA = 4.5
PINK = 5.0
# The move fades out over a sector and a half past each centre, so the hue map
# keeps rising wherever its move stays under a sector.
FADE = 1.5
# The fixed hue hands over to the look's own over the half sector from the pink
# and violet centres to red and blue: the primaries keep their hues.
REACH = 0.5
# Rounds of scaling a turned colour back to its chroma.
CHROMA_ROUNDS = 4


def hue_move(position, pink_shift, violet_shift):
    """How far, in sectors, an input hue is moved: +pink_shift at pink, -violet_shift at violet."""
    offset = position - MAGENTA
    shift = pink_shift if offset >= 0 else -violet_shift
    distance = abs(offset)
    rising = smoothstep(distance / (PINK - MAGENTA))
    falling = 1.0 - smoothstep((distance - (PINK - MAGENTA)) / FADE)
    return shift * (rising if distance <= PINK - MAGENTA else falling)


def fixed_share(position):
    """How much of a colour takes its fixed hue: all between the violet and the pink
    centre, none at red and blue."""
    past = abs(position - MAGENTA) - (PINK - MAGENTA)
    return 1.0 - smoothstep(past / REACH)


def direction(position):
    """A unit vector in the plane across the grey axis at a hue position (hue.plane's axes)."""
    angle = (position + 0.5) * math.pi / 3
    return math.cos(angle), math.sin(angle)


def toward_hue(colour, grey, target, share):
    """colour with its chroma about grey turned by share of the way to the unit target direction,
    its chroma and mean kept."""
    moved = turned_toward(colour, grey, target, 1.0, share)
    return list(colour) if moved is None else with_chroma(moved, grey, max(colour) - min(colour))


def with_chroma(colour, grey, chroma):
    """colour with its offset from grey across the grey axis scaled until its chroma (largest
    minus smallest channel) is the given one, its mean kept: a turn keeps the chroma the
    look states, not the offset's length. The grey's tint is small, so a few rounds settle it."""
    mean_offset = sum(c - g for c, g in zip(colour, grey)) / 3
    across = [c - g - mean_offset for c, g in zip(colour, grey)]
    scale = 1.0
    for _ in range(CHROMA_ROUNDS):
        now = [g + mean_offset + scale * a for g, a in zip(grey, across)]
        if max(now) == min(now):
            return now
        scale *= chroma / (max(now) - min(now))
    return [g + mean_offset + scale * a for g, a in zip(grey, across)]


def parted(columns, pink_shift, violet_shift, from_black):
    """columns with the hues about magenta parted, the bound nodes not yet pulled back; from_black
    gives each node's share of the common turn."""
    colours = []
    for node, position, black_share, colour in zip(NODES, HUE_POSITIONS, from_black, zip(*columns)):
        # Like the common turn, the parting comes in from black: the shadows keep the black's tint.
        share = fixed_share(position) * black_share
        if share == 0 or max(node) == min(node):
            colours.append(colour)
            continue
        target = direction(position + hue_move(position, pink_shift, violet_shift))
        colours.append(toward_hue(colour, grey_at(columns, node), target, share))
    return [[colour[c] for colour in colours] for c in range(3)]


def with_magenta_parting(look, columns, anchors):
    """columns with pinks and violets parted."""
    pink_shift, violet_shift = look.knob("pink_turn", 0.0), look.knob("violet_turn", 0.0)
    if not pink_shift and not violet_shift:
        return columns
    moved = parted(columns, pink_shift, violet_shift, black_shares(look))
    return [restore(moved[c], {n: v for (n, ch), v in anchors.items() if ch == c}) for c in range(3)]
