"""A stated jump settled on codes.

The jump's far node is built as the near node's value plus the stated step, and
each end is then rounded to its own code; the six-decimal texts of the two codes
differ by the stated step or by a millionth more or less, as the rounding of the
near value falls. Shifting both ends by the same few codes keeps the step's
size in codes and moves where the rounding falls, so the nearest such shift
whose texts differ by exactly the stated step is taken; every move passes the
move guard, save the jump's own step, which is what it settles.
Switched on by `model settle_jump_codes 1`.
"""

from codes import code_of, code_text
from lookfile import CHANNELS, node_index
from move_guard import MoveGuard

# The farthest both ends are shifted, in codes.
REACH = 4


def shifts():
    for size in range(1, REACH + 1):
        yield -size
        yield size


class JumpGuard(MoveGuard):
    """The move guard, leaving out the steps of the jump being settled."""

    def __init__(self, look, texts, ends):
        super().__init__(look, texts)
        self.ends = ends

    def _keeps_steps(self, i, c, old, new):
        return i in self.ends or super()._keeps_steps(i, c, old, new)

    def _keeps_bends(self, i, c, old, new):
        return i in self.ends or super()._keeps_bends(i, c, old, new)


def step_text(texts, channel, near, far):
    return "%.6f" % (float(texts[channel][far]) - float(texts[channel][near]))


def settled_jump(look, texts, near, far, channel, step):
    stated = "%.6f" % step
    if step_text(texts, channel, near, far) == stated:
        return
    guard = JumpGuard(look, texts, {near, far})
    codes = {i: code_of(texts[channel][i], look.levels) for i in (near, far)}
    for shift in shifts():
        moved = {i: code_text(code + shift, look.levels) for i, code in codes.items()}
        if "%.6f" % (float(moved[far]) - float(moved[near])) != stated:
            continue
        if all(guard.allows(i, channel, float(text)) for i, text in moved.items()):
            for i, text in moved.items():
                texts[channel][i] = text
            return


def settle_jump_codes(look, texts):
    texts = [list(column) for column in texts]
    if not look.knob("settle_jump_codes", 0):
        return texts
    for near, far, name, step in look.jumps:
        settled_jump(look, texts, node_index(*near), node_index(*far), CHANNELS.index(name), step)
    return texts
