"""A channel raised or lowered near one face of the cube, fading into the interior.

A channel's mean rise along an axis is the difference of its means over the two
faces normal to that axis, so only the colours at those faces decide it. Where
the model's faces lie too far apart (a blue too dark on the face without green,
say) the shaped channel is leaned near one face: every value there moves by the
look's amount, fading to nothing over a few levels of the axis, and the channel
is then shaped again to its stated ranks and falls, which keep most of the lean.
The lean takes no part in the toe (values near 0 keep their zeros and their
count below the low levels) and is held off smoothly about the listed nodes.
A look may also keep it to the colours whose own input leads the lean's axis
input (`model face_lean_lead_B 2`, in levels): on the face without green, a
blue leaned where its input trails green's would climb over G in colours that
keep R over G over B. A look asks for a lean with `model face_lean_B_g0 0.05`
(B raised by up to 0.05 near the face g = 0; `_g32` is the far face).
"""

import functools

from axis_steps import NODES, quiet_shares, toe_share
from lookfile import CHANNELS, SIZE
from remap import smoothstep, wendland

# Levels of the axis over which a lean fades out.
REACH = 6
# Reach of the calm about a listed node, in grid steps.
CALM_REACH = 5
FACES = (0, SIZE - 1)


@functools.lru_cache(maxsize=None)
def face_fade(axis, face):
    """1 on the face, fading smoothly to 0 REACH levels into the cube."""
    return tuple(wendland(abs(node[axis] - face) / REACH) for node in NODES)


@functools.lru_cache(maxsize=None)
def lead_shares(channel, axis, levels):
    """1 where the channel's own input leads the axis input by `levels` or more, 0 where it
    does not lead; 1 everywhere when levels is 0."""
    if not levels:
        return (1.0,) * len(NODES)
    return tuple(smoothstep((node[channel] - node[axis]) / levels) for node in NODES)


def face_leans(look, channel):
    """(axis, face, amount) of each lean the look gives the channel."""
    leans = []
    for axis in range(3):
        for face in FACES:
            amount = look.knob("face_lean_%s_%s%d" % (CHANNELS[channel], "rgb"[axis], face), 0.0)
            if amount:
                leans.append((axis, face, amount))
    return leans


def leaned_channel(look, column, channel, anchors):
    """The channel's values with the look's face leans added."""
    calm = quiet_shares(sorted(node for node, c in anchors if c == channel), CALM_REACH)
    lead_levels = look.knob("face_lean_lead_" + CHANNELS[channel], 0)
    column = list(column)
    for axis, face, amount in face_leans(look, channel):
        weights = [f * q * l for f, q, l in zip(face_fade(axis, face), calm, lead_shares(channel, axis, lead_levels))]
        column = [v + amount * w * toe_share(v) if w else v for v, w in zip(column, weights)]
    return column
