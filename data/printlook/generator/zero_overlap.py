"""Where a print's red and green dye layers both reach full density.

Towards the blue corner a print's cyan and magenta dyes both saturate, so its
red and green outputs are cut off together in one block against the blue face.
The model cuts each channel off on its own, and their zero blocks meet only at
the corner. A look that names the block (`model overlap_r R`, `overlap_g G`,
`overlap_b B`: red and green inputs at most R and G, blue input at least B)
and how far each channel is pressed down in it (`model overlap_depth_R D`,
`overlap_depth_G D`) gets those raw channels pressed down smoothly over the
block; the remap then keeps each channel's count of zeros, taking zeros from
elsewhere.
"""

from lookfile import CHANNELS, SIZE, index_node
from remap import smoothstep

# Grid steps over which the press fades out beyond the block: a narrower fade
# leaves the block's edges as visible steps in the colours about it.
FADE = 8


def inside(value, limit):
    """1 up to limit, fading smoothly to 0 within FADE steps beyond it."""
    return 1 - smoothstep((value - limit) / FADE)


def press(look, node):
    r, g, b = node
    return (inside(r, look.knob("overlap_r", 0)) * inside(g, look.knob("overlap_g", 0))
            * inside(-b, -look.knob("overlap_b", SIZE)))


def with_zero_overlap(look, field):
    """The raw field with red and green pressed down over the look's block; unchanged without one."""
    depths = [look.knob("overlap_depth_" + name, 0) for name in CHANNELS]
    if not any(depths):
        return field
    presses = [press(look, index_node(i)) for i in range(SIZE ** 3)]
    return [[v - depth * p for v, p in zip(column, presses)] if depth else column
            for column, depth in zip(field, depths)]
