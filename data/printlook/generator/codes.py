"""Values as codes: the six-decimal texts the tables hold."""

import struct

FLOAT_STEP = struct.unpack("f", struct.pack("f", 1 / 65535))[0]


def float32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def code_text(n, levels):
    """Six-decimal text of code n: 65535-level looks form n * (float)(1/65535) in single precision."""
    value = float32(n * FLOAT_STEP) if levels == 65535 else n / levels
    return "%.6f" % value


def code_of(text, levels):
    return round(float(text) * levels)


def smallest_free_code(look, channel, chosen):
    """The least code of a positive value at a node the look leaves free: where
    the look places its smallest positive value, no other node may hold it."""
    if channel not in look.positive:
        return 1
    code = round(look.positive[channel] * look.levels)
    placed = any(c == channel and round(float(v) * look.levels) == code
                 for (_, c), v in {**look.fixed, **chosen}.items())
    return code + 1 if placed else code
