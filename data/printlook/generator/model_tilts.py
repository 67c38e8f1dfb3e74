"""The model's lean along each input axis, fitted to the stated mean steps.

The model's channels lean along the axes (see axis_steps.py) as its shift and
tone curves make them, which the look's mean steps may not bear out. The raw
model is tilted before the passes that shape a channel's zeros, falls and
ranks, so that they shape the tilted colours; the listed nodes stay where the
model put them, since the tilts are held off about them. Those passes take back
part of a tilt and not always the same part, so the tilts are refitted against
the finished channels, the effect of the passes learnt from round to round
(Broyden's update). What rounding and the passes leave over is settled after
finishing, by small tilts of the finished values.
"""

from axis_steps import TILTS, mean_steps, quiet_shares, stated_mean_steps, toe_share
from lookfile import CHANNELS
from model import solve

# Rounds of refitting against the finished channels.
ROUNDS = 6
# A mean step this close to the stated one is left to the tilts of the finished values.
CLOSE = 2e-5
NO_TILTS = ((0.0,) * 3,) * 3
# A last round this many times further off than the closest one has run away.
RUNAWAY = 10


def look_lean(look, tilts):
    """tilts with the lean a look fixes for its raw model added (`model lean_R_r -0.1`:
    channel R leans along r by that unit tilt). A lean found once by trial builds
    takes the place of refitting the tilts at every build, for a look whose model
    is too slow to run the refitting rounds."""
    return [[k + look.knob("lean_%s_%s" % (CHANNELS[c], "rgb"[a]), 0.0) for a, k in enumerate(row)]
            for c, row in enumerate(tilts)]


def tilted_nodes(anchors, channel):
    """The channel's listed nodes that some tilt would move: not on the grey axis nor at a corner."""
    return {node for node, c in anchors if c == channel and any(unit[node] for unit in TILTS[channel])}


def whole(value):
    return 1.0


def with_tilts(look, field, anchors, tilts):
    """The raw field with each channel tilted; unchanged without tilts.

    A look may keep a channel's toe out of its tilts (`model calm_toe_G 1`): its
    zero blocks then stay where the model puts them, against the faces its notes
    name, instead of following a tilt down to the face that leans lowest."""
    if not any(any(row) for row in tilts):
        return field
    tilted = []
    for channel, (column, row) in enumerate(zip(field, tilts)):
        quiet = quiet_shares(tilted_nodes(anchors, channel))
        units = TILTS[channel]
        share = toe_share if look.knob("calm_toe_" + CHANNELS[channel], 0) else whole
        tilted.append([v + q * share(v) * sum(k * unit[i] for k, unit in zip(row, units))
                       for i, (v, q) in enumerate(zip(column, quiet))])
    return tilted


def unit_response(anchors, channel):
    """How each unit tilt moves the channel's mean steps before the later passes: [axis][tilt]."""
    quiet = quiet_shares(tilted_nodes(anchors, channel))
    rows = [mean_steps([q * t for q, t in zip(quiet, unit)]) for unit in TILTS[channel]]
    return [[rows[tilt][axis] for tilt in range(3)] for axis in range(3)]


def broyden(jacobian, step, change):
    """The Jacobian corrected so that it maps the last step of tilts onto the change it made."""
    norm = sum(s * s for s in step)
    if norm == 0:
        return jacobian
    miss = [c - sum(j * s for j, s in zip(row, step)) for row, c in zip(jacobian, change)]
    return [[j + m * s / norm for j, s in zip(row, step)] for row, m in zip(jacobian, miss)]


def measured(texts, channel):
    return mean_steps([float(t) for t in texts[channel]])


def largest_miss(stated, steps):
    return max(abs(s - m) for c in stated for s, m in zip(stated[c], steps[c]) if s is not None)


def fit_tilts(look, texts, anchors, run):
    """(texts, tilts): the finished table run(tilts) with the model leaning as the stated mean steps say.

    texts is the untilted table; it is kept where the look does not ask for tilts.
    The passes after the model may answer a round's tilts by reshaping a channel
    at large (its falls, say), which can throw the next rounds far off; a fit
    that ends far off falls back on the round that came closest."""
    stated = stated_mean_steps(look)
    if not stated or not look.knob("mean_steps", 0):
        return texts, NO_TILTS
    tilts = [[0.0] * 3 for _ in range(3)]
    jacobians = {c: unit_response(anchors, c) for c in stated}
    steps = {c: measured(texts, c) for c in stated}
    closest = last = (largest_miss(stated, steps), texts, NO_TILTS)
    for _ in range(ROUNDS):
        wanted = {c: [0.0 if s is None else s - m for s, m in zip(stated[c], steps[c])] for c in stated}
        if all(abs(w) < CLOSE for row in wanted.values() for w in row):
            break
        moves = {c: solve(jacobians[c], wanted[c]) for c in stated}
        for c, move in moves.items():
            tilts[c] = [k + m for k, m in zip(tilts[c], move)]
        texts = run(tilts)
        for c, move in moves.items():
            now = measured(texts, c)
            jacobians[c] = broyden(jacobians[c], move, [a - b for a, b in zip(now, steps[c])])
            steps[c] = now
        last = (largest_miss(stated, steps), texts, [list(row) for row in tilts])
        closest = min(closest, last, key=lambda fit: fit[0])
    kept = closest if last[0] > RUNAWAY * closest[0] else last
    return kept[1], kept[2]
