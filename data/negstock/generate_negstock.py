#!/usr/bin/env python3
"""Writes NegStockProfiles.cpp, the constant film data of the four negative stocks.

Measured values (the per-channel triples, the grain filters, the grain curve samples
at every sixteenth code value, the curve extremes and plateaus, the correlation
ranges and means) are tabled below. Everything else is derived here, deterministically:
the grain axis from the Kessa4 encoding, the remaining grain curve samples by cosine
interpolation between the measured ones, and the correlation curves as smooth waves
whose float32 means land exactly on the measured means.

Usage: generate_negstock.py [--check] [OUTPUT]
  OUTPUT defaults to generated/NegStockProfiles.cpp beside this script; --check compares instead
  of writing and exits 1 when the file is out of date.
"""

import math
import struct
import sys
from pathlib import Path

SAMPLE_COUNT = 128
LAST = SAMPLE_COUNT - 1
LISTED_SAMPLES = (0, 16, 32, 48, 64, 80, 96, 112, 127)
VALUES_PER_ROW = 6
FIELD_INDENT = 2

PROFILES = [
    {
        "name": "negStockProfile500T",
        "detailBlurSigma": ("1.0068043", "0.79068345", "0.69776005"),
        "detailSharpSigma": ("10.427812", "10.766999", "10.310452"),
        "detailSharpScalar": ("0.1914669", "0.18508399", "0.17220777"),
        "halationGain": ("0.13816935", "0.07667182", "0.044825897"),
        "halationSigma": ("6.1005025", "6.1005025", "6.1005025"),
        "grainFilterParams": (
            ("0.6997915", "1.5669593", "4.074986", "-0.018179895", "1.5812566"),
            ("0.7174798", "1.5854601", "1.4721382", "-0.05206005", "1.6372769"),
            ("0.844026", "1.6778227", "0.8439524", "0.08006562", "1.6127288"),
        ),
        "flatEnd": 29,
        "plateau": (103, 108),
        "plateauValues": ("0.0084788", "0.0086051", "0.017988"),
        # (value, sample) of each channel's largest value; None: the flat start.
        "maxima": (("0.0097952", 97), ("0.0093599", 97), ("0.029812", None)),
        "listed": (
            ("0.0071267", "0.0071267", "0.0070974", "0.0055231", "0.006423", "0.006051", "0.0095375",
             "0.0080485", "0"),
            ("0.0084439", "0.0084439", "0.0083346", "0.005724", "0.0067077", "0.0070593", "0.009269",
             "0.0081684", "0"),
            ("0.029812", "0.029812", "0.029298", "0.017713", "0.014743", "0.017803", "0.015349",
             "0.017075", "0"),
        ),
        "means": ("0.35914227", "0.2253727", "0.12763792"),
        "ranges": (("0.29732", "0.43179"), ("0.16178", "0.26338"), ("0.07803", "0.15057")),
    },
    {
        "name": "negStockProfile200T",
        "detailBlurSigma": ("1.0449142", "0.78356737", "0.6875856"),
        "detailSharpSigma": ("9.041005", "9.694234", "9.100028"),
        "detailSharpScalar": ("0.22590514", "0.19460651", "0.18378773"),
        "halationGain": ("0.08551004", "0.055340126", "0.036128834"),
        "halationSigma": ("6.2663317", "6.6582913", "7.170854"),
        "grainFilterParams": (
            ("0.674686", "1.477856", "1.2670236", "-0.07969226", "1.5583956"),
            ("0.6883799", "1.5572301", "1.2794163", "-0.06468328", "1.622449"),
            ("0.7981814", "1.6911423", "0.79818785", "0.09019027", "1.6219463"),
        ),
        "flatEnd": 31,
        "plateau": (105, 109),
        "plateauValues": ("0.0044650896", "0.0058982484", "0.007528058"),
        "maxima": (("0.008436174", 99), ("0.010442021", 99), ("0.023648279", None)),
        "listed": (
            ("0.004555781", "0.004555781", "0.0045574973", "0.004869056", "0.0064099845", "0.005368524",
             "0.0072741895", "0.0043809563", "8.6736174e-19"),
            ("0.0049528284", "0.0049528284", "0.0049555115", "0.004126857", "0.0062211747", "0.006952003",
             "0.00813754", "0.0057871104", "0"),
            ("0.023648279", "0.023648279", "0.02364184", "0.011487174", "0.011655889", "0.015116186",
             "0.012739134", "0.0073862104", "0"),
        ),
        "means": ("0.30283037", "0.22056718", "0.13992937"),
        "ranges": (
            ("0.23755674", "0.40344688"),
            ("0.1675509", "0.2619826"),
            ("0.12545985", "0.1727041"),
        ),
    },
    {
        "name": "negStockProfile50D",
        "detailBlurSigma": ("0.99848", "0.776949", "0.74049276"),
        "detailSharpSigma": ("9.371576", "12.620653", "14.361677"),
        "detailSharpScalar": ("0.22815724", "0.11238016", "0.11344842"),
        "halationGain": ("0.06558773", "0.03770884", "0.032043245"),
        "halationSigma": ("6.9346733", "7.688442", "8.291457"),
        "grainFilterParams": (
            ("0.6505267", "1.5338824", "0.65053487", "0.046643406", "1.4922419"),
            ("0.65875494", "1.5379723", "1.6014102", "-0.011381922", "1.5508006"),
            ("0.75941974", "1.6281912", "0.7594072", "0.10304876", "1.5344973"),
        ),
        "flatEnd": 29,
        "plateau": (97, 101),
        "plateauValues": ("0.0031253712", "0.0031122612", "0.0051673595"),
        "maxima": (("0.005994642", 91), ("0.0050786748", 91), ("0.0085409805", 91)),
        "listed": (
            ("0.004391805", "0.004391805", "0.0043793023", "0.0028851153", "0.004484417", "0.004511402",
             "0.0031649696", "0.0025697758", "0"),
            ("0.0032033443", "0.0032033443", "0.003260599", "0.0028547614", "0.004451571", "0.0039688316",
             "0.0031393992", "0.0025589964", "4.3368087e-19"),
            ("0.007356082", "0.007356082", "0.0074381996", "0.004422188", "0.006561139", "0.007242006",
             "0.0052139186", "0.004248761", "8.6736174e-19"),
        ),
        "means": ("0.33360413", "0.20958656", "0.16302618"),
        "ranges": (
            ("0.26102751", "0.4129073"),
            ("0.1740162", "0.23619698"),
            ("0.14688739", "0.18793139"),
        ),
    },
    {
        "name": "negStockProfileUnlisted",
        "detailBlurSigma": ("1.0187958", "0.7649307", "0.6934139"),
        "detailSharpSigma": ("11.56145", "15.008346", "12.059928"),
        "detailSharpScalar": ("0.13319993", "0.08566547", "0.07294597"),
        "halationGain": ("0.097331576", "0.05204315", "0.034235794"),
        "halationSigma": ("6.4623117", "6.9296484", "8"),
        "grainFilterParams": (
            ("0.6610704", "1.4640127", "1.1732886", "-0.05618661", "1.5208812"),
            ("0.67752975", "1.5683597", "5.322977", "-0.010998062", "1.5767436"),
            ("0.7686017", "1.6281028", "0.7686282", "0.080939494", "1.5609739"),
        ),
        "flatEnd": 31,
        "plateau": (104, 109),
        "plateauValues": ("0.0043187602", "0.0048109414", "0.0067140344"),
        "maxima": (("0.008242671", None), ("0.009324014", None), ("0.017281843", None)),
        "listed": (
            ("0.008242671", "0.008242671", "0.008230903", "0.005878833", "0.0064200438", "0.005432623",
             "0.0069297105", "0.0042069266", "0"),
            ("0.009324014", "0.009324014", "0.009304937", "0.005083017", "0.0061638076", "0.006432953",
             "0.0073130764", "0.0046863626", "8.6736174e-19"),
            ("0.017281843", "0.017281843", "0.017258365", "0.009363702", "0.00946584", "0.010550315",
             "0.010735853", "0.0065401755", "1.7347235e-18"),
        ),
        "means": ("0.27787918", "0.18553802", "0.1542598"),
        "ranges": (
            ("0.23736952", "0.36901036"),
            ("0.16042404", "0.23545916"),
            ("0.12510751", "0.18090482"),
        ),
    },
]

TRIPLE_FIELDS = ("detailBlurSigma", "detailSharpSigma", "detailSharpScalar", "halationGain", "halationSigma")


# --- float32 emulation -------------------------------------------------------------------------


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def f32_of(text):
    """The float32 a tabled decimal stands for."""
    return f32(float(text))


def f32_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def f32_from_bits(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def f32_mean(values):
    """The mean as the render computes it: float32 sum in index order, then a float32 division."""
    total = 0.0
    for v in values:
        total = f32(total + v)
    return f32(total / SAMPLE_COUNT)


def shortest_decimal(x):
    """The shortest decimal that reads back as the float32 x."""
    for digits in range(1, 10):
        text = "%.*g" % (digits, x)
        if f32_of(text) == x:
            return text
    raise AssertionError("no float32 round trip for %r" % x)


# --- grain axis ---------------------------------------------------------------------------------


def kessa4_code(linear):
    """Kessa4 code value at exposure index 800, in double precision."""
    return ((math.log2(linear * (2**18 - 16) / 117.45 + 64) - 6) / 14 * 928 + 95) / 1023


def grain_axis():
    stops = 22.7
    top = 469.8
    axis = [kessa4_code(-0.018)]
    axis += [kessa4_code(top * 2 ** (-stops * (LAST - i) / LAST)) for i in range(1, SAMPLE_COUNT)]
    return [f32(code) for code in axis]


# --- grain curves -------------------------------------------------------------------------------


def cosine_fill(anchors):
    """Samples 0..LAST through the (sample, value) anchors, each span a half cosine wave.

    A half cosine never leaves the interval of its two ends, so the curve holds no value
    beyond its anchors, and between two different anchors it moves strictly one way.
    """
    curve = [0.0] * SAMPLE_COUNT
    for (i0, v0), (i1, v1) in zip(anchors, anchors[1:]):
        for i in range(i0, i1 + 1):
            t = (i - i0) / (i1 - i0)
            weight = (1 - math.cos(math.pi * t)) / 2
            curve[i] = f32(v0 * (1 - weight) + v1 * weight)
    return curve


def grain_curve_anchors(profile, channel):
    listed = [f32_of(v) for v in profile["listed"][channel]]
    first, last = profile["plateau"]
    plateau_value = f32_of(profile["plateauValues"][channel])
    anchors = dict(zip(LISTED_SAMPLES, listed))
    anchors[profile["flatEnd"]] = listed[0]
    anchors[first] = plateau_value
    anchors[last] = plateau_value
    peak_value, peak_sample = profile["maxima"][channel]
    if peak_sample is not None:
        anchors[peak_sample] = f32_of(peak_value)
    return sorted(anchors.items())


def check_grain_curve(profile, channel, curve):
    flat_end = profile["flatEnd"]
    first, last = profile["plateau"]
    peak = f32_of(profile["maxima"][channel][0])
    assert all(v == curve[0] for v in curve[: flat_end + 1]) and curve[flat_end + 1] != curve[0]
    assert all(v == curve[first] for v in curve[first : last + 1])
    assert curve[first - 1] != curve[first]
    assert all(a > b for a, b in zip(curve[last:], curve[last + 1 :]))
    assert max(curve) == peak and all(v > curve[LAST] for v in curve[:LAST])
    assert curve[LAST] < 2e-18 and all(v > 0 for v in curve[:LAST])
    for sample, text in zip(LISTED_SAMPLES, profile["listed"][channel]):
        assert curve[sample] == f32_of(text)


def grain_curve(profile, channel):
    curve = cosine_fill(grain_curve_anchors(profile, channel))
    check_grain_curve(profile, channel, curve)
    return curve


# --- grain correlation curves -------------------------------------------------------------------


def wave(i, seed):
    """Three incommensurate sines: smooth, and without any order over the span."""
    return (
        math.sin(2 * math.pi * i / 41 + 1.7 * seed + 0.3)
        + 0.5 * math.sin(2 * math.pi * i / 17 + 2.9 * seed + 1.1)
        + 0.25 * math.sin(2 * math.pi * i / 7.3 + 0.7 * seed + 2.3)
    )


def unit_wave(flat_end, flat_from, seed):
    """The wave held flat outside [flat_end, flat_from], rescaled to span exactly 0..1."""
    raw = [wave(min(max(i, flat_end), flat_from), seed) for i in range(SAMPLE_COUNT)]
    low, high = min(raw), max(raw)
    return [(v - low) / (high - low) for v in raw]


def solve_exponent(unit, target):
    """The exponent g with mean(unit ** g) == target; ** g keeps 0 and 1 and is monotone in g."""
    low, high = -8.0, 8.0
    for _ in range(200):
        middle = (low + high) / 2
        mean = sum(u ** math.exp(middle) for u in unit) / SAMPLE_COUNT
        low, high = (middle, high) if mean > target else (low, middle)
    return math.exp((low + high) / 2)


def match_mean_exactly(curve, free, target):
    """Moves curve[free] to the float32 that makes f32_mean(curve) the target bit for bit, if one does."""
    low, high = f32_bits(min(curve)), f32_bits(max(curve))
    while low < high:
        middle = (low + high) // 2
        curve[free] = f32_from_bits(middle)
        if f32_mean(curve) < target:
            low = middle + 1
        else:
            high = middle
    curve[free] = f32_from_bits(low)
    return f32_mean(curve) == target


def free_sample_order(curve, flat_end, flat_from):
    """Samples between the flat runs, mid-range ones first, never an extreme or a run's neighbour."""
    low, high = min(curve), max(curve)
    middle = (low + high) / 2
    inner = [i for i in range(flat_end + 2, flat_from - 1) if low < curve[i] < high]
    return sorted(inner, key=lambda i: (abs(curve[i] - middle), i))


def grain_level_curve(profile, profile_index, pair):
    flat_end = profile["flatEnd"]
    flat_from = profile["plateau"][0]
    low, high = (f32_of(v) for v in profile["ranges"][pair])
    target = f32_of(profile["means"][pair])
    unit = unit_wave(flat_end, flat_from, seed=3 * profile_index + pair)
    exponent = solve_exponent(unit, (target - low) / (high - low))
    curve = [f32(low + (high - low) * u**exponent) for u in unit]
    for free in free_sample_order(curve, flat_end, flat_from):
        if match_mean_exactly(curve, free, target):
            check_grain_level_curve(profile, pair, curve)
            return curve
    raise AssertionError("no float32 sample gives the mean of %s pair %d" % (profile["name"], pair))


def check_grain_level_curve(profile, pair, curve):
    flat_end = profile["flatEnd"]
    flat_from = profile["plateau"][0]
    low, high = (f32_of(v) for v in profile["ranges"][pair])
    assert all(v == curve[0] for v in curve[: flat_end + 1]) and curve[flat_end + 1] != curve[0]
    assert all(v == curve[LAST] for v in curve[flat_from:]) and curve[flat_from - 1] != curve[LAST]
    assert min(curve) == low and max(curve) == high
    assert f32_mean(curve) == f32_of(profile["means"][pair])


# --- C++ output ---------------------------------------------------------------------------------


def float_literal(x):
    text = shortest_decimal(x)
    if "." not in text and "e" not in text:
        text += ".0"
    return text + "f"


def braced_list(values, indent):
    """A braced float list, VALUES_PER_ROW literals a row, continuation rows under the first."""
    literals = [float_literal(v) for v in values]
    rows = [", ".join(literals[i : i + VALUES_PER_ROW]) for i in range(0, len(literals), VALUES_PER_ROW)]
    return "{" + (",\n" + " " * (indent + 1)).join(rows) + "}"


def channel_lists(channels, indent):
    inner = "".join(" " * (indent + 2) + braced_list(c, indent + 2) + ",\n" for c in channels)
    return "{{\n" + inner + " " * indent + "}}"


def profile_source(profile, profile_index):
    pad = " " * FIELD_INDENT
    triples = [(field, [f32_of(v) for v in profile[field]]) for field in TRIPLE_FIELDS]
    rows = ["%s%s,  // %s" % (pad, braced_list(values, FIELD_INDENT), field) for field, values in triples]
    rows.append(pad + "grainAxisSamples(),  // grainAxis")
    channel_fields = (
        ("grainCurve", [grain_curve(profile, c) for c in range(3)]),
        ("grainLevelCurve", [grain_level_curve(profile, profile_index, pair) for pair in range(3)]),
        ("grainFilterParams", [[f32_of(v) for v in params] for params in profile["grainFilterParams"]]),
    )
    for field, channels in channel_fields:
        rows.append(pad + "// " + field)
        rows.append(pad + channel_lists(channels, FIELD_INDENT) + ",")
    return "const NegStockProfile %s = {\n%s\n};\n" % (profile["name"], "\n".join(rows))


HEADER = """// Generated by generate_negstock.py: change the generator and run it again instead of editing.
#include <iterator>

#include "NegStockProfile.h"

// Fixed rows of six samples keep the sample indices easy to count.
// clang-format off
namespace {
const float kGrainAxis[%d] =
    %s;

std::vector<float> grainAxisSamples() { return {std::begin(kGrainAxis), std::end(kGrainAxis)}; }
}  // namespace
"""


def source():
    parts = [HEADER % (SAMPLE_COUNT, braced_list(grain_axis(), 4))]
    parts += [profile_source(p, i) for i, p in enumerate(PROFILES)]
    parts.append("// clang-format on\n")
    return "\n".join(parts)


def main(argv):
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"]
    output = Path(paths[0]) if paths else Path(__file__).parent / "generated" / "NegStockProfiles.cpp"
    text = source()
    if not check:
        output.write_text(text)
        return 0
    if output.exists() and output.read_text() == text:
        return 0
    print("%s is out of date: run %s" % (output, Path(__file__).name), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
