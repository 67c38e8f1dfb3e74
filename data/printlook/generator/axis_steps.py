"""Stated mean steps of each channel along each input axis, taken up by smooth tilts.

The mean step of a channel along an axis telescopes: it is the difference of the
channel's means over the two faces of the cube normal to that axis, over 32. So
it tells how the colours at the rim of the cube lean, and the grey axis has no
say in it. Each channel is tilted along each axis by a smooth weight that is
zero on the grey axis and at the corners, where the look binds the table, and
largest half way out to full chroma, where the faces' free colours are.

The model leans so before its later passes (model_tilts.py); what those passes
and the rounding leave over is taken up here, on the finished values. Here a
tilt fades out towards 0 and towards the white entry's value, so that no value
crosses either and the channel keeps its zeros and its count above white; it
fades out about the listed nodes off the grey axis too, which often mark a
local shape (a stated fall, the edge of a zero block). With the values held,
a tilt moves the mean steps linearly, so the tilts are solved for, not
searched. A look switches them on with `model mean_steps 1`.
"""

import functools

from codes import code_of, code_text, smallest_free_code
from lookfile import CHANNELS, SIZE, WHITE, index_node
from model import GRID, solve
from remap import smoothstep, wendland

# Rounds of solving: the second takes up what rounding to codes left over.
ROUNDS = 2
# Values within this of 0 or of the white entry's value take only part of a tilt.
FADE = 0.2
# Reach of the calm about a listed node, in grid steps: wide enough that the
# tilt held off about the node bends no more sharply than the model does.
CALM_REACH = 16
NODES = [index_node(i) for i in range(SIZE ** 3)]


def pair_weight(u, v):
    """0 where two inputs are equal or at opposite ends, 1 half way: a polynomial, so it adds no creases."""
    d2 = (u - v) ** 2
    return 4 * d2 * (1 - d2)


def unit_tilt(p, channel, axis):
    """A unit tilt of a channel along an axis at input p.

    It is 0 on the grey axis and at the corners, where the look binds the table.
    Along another axis it leaves out the channel's own input, so every step along
    that input keeps its sign: the channel's own falls stay as they were."""
    others = [a for a in range(3) if a not in (channel, axis)]
    weights = [pair_weight(p[axis], p[other]) for other in others]
    return (p[axis] - 0.5) * sum(weights) / len(weights)


# Unit tilts by channel and axis.
TILTS = [[[unit_tilt(p, channel, axis) for p in GRID] for axis in range(3)] for channel in range(3)]


def stated_mean_steps(look):
    """{channel: [stated mean step along r, g, b or None]} of the channels with any stated."""
    stated = {}
    for kind, args, value in look.targets:
        if kind == "mean_step":
            stated.setdefault(CHANNELS.index(args[0]), [None] * 3)["rgb".index(args[1])] = value
    return stated


def mean_steps(values):
    """Mean step of the values along each axis: their face means' difference over 32."""
    sums = [[0.0, 0.0] for _ in range(3)]
    for value, node in zip(values, NODES):
        for axis in range(3):
            if node[axis] in (0, SIZE - 1):
                sums[axis][node[axis] > 0] += value
    face = SIZE * SIZE
    return [(high - low) / face / (SIZE - 1) for low, high in sums]


def quiet_shares(nodes, reach=CALM_REACH):
    """How much of a tilt each node takes: none at the given nodes, all from reach grid steps off them.

    The calm is held about each node alone, not along a whole line through it:
    a tilt held off along a line leaves a ridge or a furrow the length of the
    cube, where the colours on it keep the model's lean and those beside it do
    not. About a node the share changes along the channel's own input too, so
    the steps along it bend a little there; the falls are shaped after the
    model's lean and counted again after the finished values' tilts."""
    return quiet_shares_about(tuple(nodes), reach)


@functools.lru_cache(maxsize=None)
def quiet_shares_about(nodes, reach):
    """quiet_shares of the nodes in the order given: every model run tilts about the same
    nodes, so each channel's shares are worked out once."""
    held = [NODES[node] for node in nodes]
    shares = []
    for node in NODES:
        share = 1.0
        for place in held:
            share *= 1 - wendland(sum((a - b) ** 2 for a, b in zip(node, place)) ** 0.5 / reach)
        shares.append(share)
    return tuple(shares)


def toe_share(value):
    """How much of a tilt a value takes in the toe: none at 0 and below, so a
    channel's zero blocks keep the shape its model gives them."""
    return smoothstep(value / FADE) if value > 0 else 0.0


def value_share(value, white):
    """How much of a tilt a value takes: none at 0 and from the white entry's value up.

    It rises and falls slowly enough that a tilt keeps the values in order at
    each node, so none crosses 0 or the white value."""
    if value >= white:
        return 0.0
    return toe_share(value) * smoothstep((white - value) / FADE)


def unit_fields(look, channel, values):
    """Each axis's unit tilt of the channel as its values take it."""
    free = set(look.free_nodes(channel))
    quiet = quiet_shares({i for i, node in enumerate(NODES) if i not in free and max(node) > min(node)})
    shares = [0.0 if i not in free else q * value_share(v, values[WHITE])
              for i, (v, q) in enumerate(zip(values, quiet))]
    return [[t * s for t, s in zip(tilt, shares)] for tilt in TILTS[channel]]


def tilt_weights(fields, stated, measured):
    """How much of each unit tilt takes the measured mean steps to the stated ones;
    an axis with nothing stated keeps its mean step."""
    response = [mean_steps(field) for field in fields]
    wanted = [0.0 if s is None else s - m for s, m in zip(stated, measured)]
    return solve([[response[tilt][axis] for tilt in range(3)] for axis in range(3)], wanted)


def tilted_code(look, channel, value, move, least):
    """The code of a tilted value: a positive value stays positive and inside the bounds."""
    low, high = look.bounds.get(channel, (0.0, 1.0))
    code = round((value + move) * look.levels)
    if value > 0:
        code = max(code, least)
    # Only listed nodes reach the stated extremes.
    return min(max(code, round(low * look.levels) + 1 if low > 0 else 0), round(high * look.levels) - 1)


def tilted_channel(look, channel, column, stated):
    values = [float(t) for t in column]
    fields = unit_fields(look, channel, values)
    weights = tilt_weights(fields, stated, mean_steps(values))
    least = smallest_free_code(look, channel)
    tilted = list(column)
    for i, value in enumerate(values):
        move = sum(w * field[i] for w, field in zip(weights, fields))
        if move:
            code = tilted_code(look, channel, value, move, least)
            if code != code_of(column[i], look.levels):
                tilted[i] = code_text(code, look.levels)
    return tilted


def with_mean_steps(look, texts):
    """texts with each channel's mean steps along the axes brought to the stated ones."""
    stated = stated_mean_steps(look)
    if not look.knob("mean_steps", 0):
        return texts
    texts = [list(column) for column in texts]
    for channel, row in stated.items():
        for _ in range(ROUNDS):
            texts[channel] = tilted_channel(look, channel, texts[channel], row)
    return texts
