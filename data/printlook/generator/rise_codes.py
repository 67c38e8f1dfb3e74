"""A channel's mean rise along an axis settled on codes, after the passes that move single values.

A mean rise is the difference of the channel's means over the two faces normal
to the axis. The model's lean (model_tilts.look_lean) brings it close; what is
left, a few thousand codes over faces of 1,089 nodes, is taken up by moves of
one code on the faces (up on the far face and down on the near one, or the
other way); the channel's mean is settled on codes afterwards (mean_codes.py),
away from the faces. Each move passes the move guard, so no
other measured property changes; a face value may move a code in each of a few
sweeps, as long as the last sweep moved any. A move must also leave every
count of distinct values and triples as it was. Switched on by `model settle_rise_codes 1`.
"""

from codes import code_of, code_text
from counts import inside_bounds
from distinct import Tally
from lookfile import CHANNELS, SCATTER, SIZE, index_node
from mean_codes import is_mean_row, settled_targets
from move_guard import MoveGuard, average_row, row_value

# A rise further off than this many codes a face node is left alone: it is the
# model's to reach, and moving single values that far would dent the faces.
MOST_CODES_A_NODE = 4
# A value blocked a code away may pass two or three codes away (onto a code
# another value holds, past a neighbour's tie).
REACH = (1, 2, 3)
SWEEPS = 4 * MOST_CODES_A_NODE
FAR, NEAR = 1, -1


def codes_to_stated(look, value, stated):
    """The signed count of one-code face moves that brings the mean rise to the stated one."""
    return round((stated - value) * SIZE * SIZE * look.levels)


def face_turns(channel, axis, look):
    """Free nodes of the near and far faces, scattered and taken by turns, so the moves
    spread over both faces: (node, face)."""
    free = set(look.free_nodes(channel))
    count = SIZE ** 3
    order = [i for i in ((k * SCATTER) % count for k in range(count)) if i in free]
    far = [(i, FAR) for i in order if index_node(i)[axis] == SIZE - 1]
    near = [(i, NEAR) for i in order if index_node(i)[axis] == 0]
    return [turn for pair in zip(far, near) for turn in pair]


def allowed(look, guard, tally, i, channel, move):
    """Whether channel's value at node i may move by move codes: inside its bounds, every
    count of distinct values and triples kept and the move guard passed."""
    code = code_of(tally.texts[channel][i], look.levels) + move
    text = code_text(code, look.levels)
    return inside_bounds(look, channel, code) and tally.change(i, channel, text, True) == (0, 0, 0) \
        and guard.allows(i, channel, float(text))


def settled_rise(look, texts, channel, axis, stated):
    row = average_row(look, "mean_rise_along", ["rgb"[axis], CHANNELS[channel]], stated)
    guard = MoveGuard(look, texts)
    # The moves are meant to change this row, so it is not held; nor is the
    # channel's mean, which is settled again afterwards.
    guard.release_rows(lambda row: row.channel == channel and (row.stated == stated or is_mean_row(row)))
    needed = codes_to_stated(look, row_value(row, guard.values), stated)
    direction = 1 if needed > 0 else -1
    turns = face_turns(channel, axis, look)
    if abs(needed) > MOST_CODES_A_NODE * len(turns):
        return texts
    tally = Tally(texts)
    for _ in range(SWEEPS):
        before = needed
        for i, face in turns:
            step = direction * face
            if needed == 0:
                break
            moved = next((codes for codes in REACH
                          if codes <= abs(needed) and allowed(look, guard, tally, i, channel, step * codes)), 0)
            if moved:
                text = code_text(code_of(texts[channel][i], look.levels) + step * moved, look.levels)
                guard.moved(i, channel, float(text))
                tally.set(i, channel, text)
                needed -= direction * moved
        if needed in (0, before):
            break
    return texts


def settle_rise_codes(look, texts):
    return settled_targets(look, texts, "settle_rise_codes", "mean_rise_along",
                           lambda look, texts, args, stated:
                           settled_rise(look, texts, CHANNELS.index(args[1]), "rgb".index(args[0]), stated))
