"""Stated slice ends kept against the few free values the later passes carry past them.

A slice's stated least (or greatest) value is stretched in by the slice fitting
(slices.py), but the passes after it move single values near that end by a code
or two, so a free node beside the one holding the end can come out just beyond
it. Those few are settled here, on codes: each moves back inside the end by one
code, only when the move is a few codes and leaves every step along the channel's
own axis a rise, a fall or level as it was (its falls are counted there; beside
the node holding the end, the step from it across the slice turns over, as the
stated end asks). Switched on by `model settle_slice_ends 1`.

Where the field itself runs past a stated end by more than a few codes (the
end's node is bound below a free neighbour's natural value), the slice's free
values are eased inside the end before they are written, over the last width
before it, as a channel's bounds are (`model slice_end_ease_C WIDTH`): only the
bound node reaches the end, values far past it come out a few codes inside it
rather than on one level, and values further than width inside it stay.
"""

from codes import code_of, code_text
from lookfile import CHANNELS, SIZE, STRIDES, index_node
from move_guard import held_nodes, keeps_step_kinds
from soft_limit import soft_limit

# The farthest a value is moved back inside a slice end, in codes.
LONGEST_MOVE = 4
# Which way each stated end lies from the rest of its slice.
END_SIDES = {"slice_min": -1, "slice_max": 1}


def slice_nodes(axis, level):
    return [i for i in range(SIZE ** 3) if index_node(i)[axis] == level]


def own_slice_ends(look, channel):
    """(level, stated end, side) of each stated end of the channel's slices across its own input."""
    name = CHANNELS[channel]
    return [(int(args[2]), stated, END_SIDES[kind]) for kind, args, stated in look.targets
            if kind in END_SIDES and args[:2] == [name, "rgb"[channel]]]


def eased_inside(value, end, side, width):
    return soft_limit(value, 0.0, end, width) if side > 0 else soft_limit(value, end, float("inf"), width)


def with_eased_slice_ends(look, values, channel):
    """values with every free value of a stated slice eased inside the slice's stated ends."""
    width = look.knob("slice_end_ease_" + CHANNELS[channel], 0)
    if not width:
        return values
    values = list(values)
    held = held_nodes(look)
    for level, end, side in own_slice_ends(look, channel):
        # Eased onto the code inside the end, so that no free value rounds onto the end's own code.
        inside = end - side / look.levels
        for i in slice_nodes(channel, level):
            if (i, channel) not in held:
                values[i] = eased_inside(values[i], inside, side, width)
    return values


def settled_slice_end(look, column, channel, nodes, end_code, side):
    """column with the free nodes just beyond the end moved one code inside it."""
    held = held_nodes(look)
    codes = [code_of(t, look.levels) for t in column]
    for i in nodes:
        beyond = (codes[i] - end_code) * side
        if (i, channel) in held or not 0 < beyond <= LONGEST_MOVE:
            continue
        new = end_code - side
        if keeps_step_kinds(codes, i, new, (STRIDES[channel],)):
            column[i] = code_text(new, look.levels)
            codes[i] = new


def settle_slice_ends(look, texts):
    """texts with every stated slice end kept where only the later passes moved a value past it."""
    if not look.knob("settle_slice_ends", 0):
        return texts
    texts = [list(column) for column in texts]
    for kind, args, stated in look.targets:
        if kind in END_SIDES:
            channel, axis = CHANNELS.index(args[0]), "rgb".index(args[1])
            nodes = slice_nodes(axis, int(args[2]))
            settled_slice_end(look, texts[channel], channel, nodes, round(stated * look.levels), END_SIDES[kind])
    return texts
