"""The sharpest creases of a channel eased a little.

A print's dyes soften every fold of the response a little; the model's field
keeps the folds it is given, where channels leave their zeros and where the
shaping passes bend the lines, as sharp as it gets them. Each free value is
moved towards the straight line through its two neighbours along every axis,
by a share of its bend there that grows smoothly from nothing at a knee to
the look's strength well above it: the bulk of the field keeps its bends
exactly, and only the few sharpest creases soften. All axes are eased at
once from the same field, so no direction leads; a fold that crosses two axes
(where two channels swap) softens along both. Listed and chosen values and
zeros stay, and a value off the floor stays off it.
Switched on by `model ease_creases S` (the share, e.g. 0.02), with
`ease_creases_knee K` (the bend below which nothing moves) and
`ease_creases_width W` (how far above the knee the share is full).
"""

from bend_cap import OFF_FLOOR
from lookfile import SIZE, STRIDES
from remap import smoothstep

# Unless a look says otherwise: the bulk's bends (about a thousandth) stay
# well clear of the knee, and the share is full from about where a table's
# sharpest hundredth of bends begins.
KNEE = 0.01
WIDTH = 0.004


def easing(values, knee, width, strength):
    """How far each value moves: along each axis, a share of its bend."""
    moves = [0.0] * len(values)
    for stride in STRIDES:
        for i in range(SIZE ** 3):
            if 0 < (i // stride) % SIZE < SIZE - 1:
                bend = values[i + stride] - 2 * values[i] + values[i - stride]
                moves[i] += strength * smoothstep((abs(bend) - knee) / width) * bend / 2
    return moves


def with_eased_creases(look, values, channel):
    """values with the bends above the look's knee eased by its share."""
    strength = look.knob("ease_creases", 0)
    if not strength:
        return values
    free = set(look.free_nodes(channel))
    moves = easing(values, look.knob("ease_creases_knee", KNEE), look.knob("ease_creases_width", WIDTH), strength)
    return [value if i not in free or value <= 0 else max(value + move, OFF_FLOOR)
            for i, (value, move) in enumerate(zip(values, moves))]
