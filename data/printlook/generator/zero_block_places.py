"""Holds a look's zeros to the places its zero blocks give them, on codes.

The raw field is brought down to the blocks before it is shaped (zero_funnel.py),
but the shaping and the rounding to codes still carry a few values across a
block's edge. Those few are put back: a free value inside a block becomes 0, a
free zero outside takes the smallest code the channel may hold.
"""

from codes import code_text, smallest_free_code
from zero_blocks import block_nodes, blocks


def with_zero_places(look, texts):
    """texts with red's and green's zeros exactly in the look's blocks; unchanged without them."""
    layout = blocks(look)
    if layout is None:
        return texts
    texts = [list(column) for column in texts]
    for channel, block in enumerate(layout):
        inside = block_nodes(block)
        least = code_text(smallest_free_code(look, channel), look.levels)
        column = texts[channel]
        for i in look.free_nodes(channel):
            if (i in inside) != (float(column[i]) == 0):
                column[i] = code_text(0, look.levels) if i in inside else least
    return texts
