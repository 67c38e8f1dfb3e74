#!/usr/bin/env python3
"""Builds the ten print look tables from their descriptions in ../looks.

For each look it writes ../generated/<Table>.cpp (the constant triples the library
compiles) and ../reports/<look>.md (every stated property beside the generated
table's value, and the bound nodes checked). Python 3 standard library only;
the output depends on nothing but the descriptions.

Usage: generate_print_looks.py [--check] [look name ...]   (default: all looks)
  --check writes nothing and fails if a generated source or report is not what
  the generator writes (the build's tests run it).
"""

import multiprocessing
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from axis_steps import with_mean_steps  # noqa: E402
from border_order import with_border_orders  # noqa: E402
from below_floor import settle_below_floor  # noqa: E402
from bend_cap import settle_largest_bend, with_bend_cap  # noqa: E402
from bend_place import with_placed_bend  # noqa: E402
from bend_quantiles import settle_bend_quantiles  # noqa: E402
from blue_plateaus import with_blue_plateaus  # noqa: E402
from blue_runs import with_blue_runs  # noqa: E402
from both_zero import settle_both_zero  # noqa: E402
from chroma import cap_chroma, cap_chroma_gain  # noqa: E402
from chroma_pull import pull_chroma  # noqa: E402
from codes import code_text, smallest_free_code  # noqa: E402
from counts import settle_counts  # noqa: E402
from crease_ease import with_eased_creases  # noqa: E402
from cross_fall_depth import with_cross_fall_depth  # noqa: E402
from cross_falls import shape_cross_falls  # noqa: E402
from cross_settle import settle_cross_falls, settle_cross_falls_after_bends  # noqa: E402
from dips import with_dip  # noqa: E402
from distinct import settle_distinct  # noqa: E402
from edge_falls import with_edge_falls  # noqa: E402
from edge_steps import with_edge_steps  # noqa: E402
from edge_turns import with_turned_edges  # noqa: E402
from face_leans import face_leans, leaned_channel  # noqa: E402
from fall_depth import with_fall_depth  # noqa: E402
from fall_place_hold import settle_falls_in_place, with_falls_held_in_place  # noqa: E402
from falls import shape_falls  # noqa: E402
from gain_pull import with_gain_pull  # noqa: E402
from floor_box import with_floor_box  # noqa: E402
from grey_order import with_grey_step_order  # noqa: E402
from grey_side_falls import with_falls_off_grey  # noqa: E402
from hue import keep_hue_order, stated_shares  # noqa: E402
from identical_settle import settle_identical  # noqa: E402
from inner_steps import with_inner_step_cap  # noqa: E402
from jump_codes import settle_jump_codes  # noqa: E402
from level_counts import settle_level_counts  # noqa: E402
from local_values import with_local_values  # noqa: E402
from lookfile import CHANNELS, SIZE, Look  # noqa: E402
from lookup_fit import fit_lookups, off_node_corrections  # noqa: E402
from magenta_parting import with_magenta_parting  # noqa: E402
from mean_codes import settle_mean_codes  # noqa: E402
from mean_curve import with_mean_curve  # noqa: E402
from model import GRID, ChannelModel, evaluate  # noqa: E402
from model_tilts import NO_TILTS, fit_tilts, look_lean, with_tilts  # noqa: E402
from order_settle import settle_order_kept, settle_order_kept_late  # noqa: E402
from order_shares import settle_order_shares  # noqa: E402
from overall_order import keep_overall_order  # noqa: E402
from own_order import settle_listed_falls, settle_own_level_pairs, with_listed_dents  # noqa: E402
from placed_falls import settle_placed_falls, with_placed_falls  # noqa: E402
from lone_extremes import settle_lone_extremes  # noqa: E402
from own_rise import with_own_rise  # noqa: E402
from quantiles import settle_quantiles  # noqa: E402
from rays import with_ray_codes  # noqa: E402
from ramp_peak import with_ramp_peaks  # noqa: E402
from rank_means import with_mean_by_rank  # noqa: E402
from red_levels import with_red_levels  # noqa: E402
from remap import free_zeros, remap_channel  # noqa: E402
from report import report_text  # noqa: E402
from rise_codes import settle_rise_codes  # noqa: E402
from rising import with_rising_lines  # noqa: E402
from shared_codes import settle_shared_codes  # noqa: E402
from slice_ends import settle_slice_ends, with_eased_slice_ends  # noqa: E402
from slices import fit_channel_slices  # noqa: E402
from slope_codes import with_slope_codes  # noqa: E402
from soft_limit import soft_limit  # noqa: E402
from spreads import settle_spreads  # noqa: E402
from step_cap import settle_largest_step, with_step_cap  # noqa: E402
from steepest_climb import with_steepest_climb  # noqa: E402
from strict_codes import settle_strict_rise  # noqa: E402
from strict_rise import settle_rise_after_tilts, with_strict_rise  # noqa: E402
from toe_dent import with_toe_dent  # noqa: E402
from toe_fall import with_toe_fall  # noqa: E402
from tone import grey_curves  # noqa: E402
from value_forms import settle_value_forms  # noqa: E402
from zero_funnel import with_zero_blocks  # noqa: E402
from zero_overlap import with_zero_overlap  # noqa: E402
from zero_block_places import with_zero_places  # noqa: E402
from zero_regions import with_zero_regions  # noqa: E402
from zero_settle import settle_zero_places  # noqa: E402
from zero_top import settle_zero_top  # noqa: E402

ROOT = os.path.dirname(HERE)
COUNT = SIZE ** 3
# Looks built at once; each takes a core for fifteen seconds to a minute.
JOBS = 4
# Means are stated to six decimals.
MEAN_PRECISION = 5e-7


def channel_anchors(look, fixed_values, channel):
    anchors = dict(((i, c), v) for (i, c), v in fixed_values.items() if c == channel)
    anchors.update({key: float(v) for key, v in look.pins.items() if key[1] == channel})
    return [(GRID[i], v) for (i, _), v in sorted(anchors.items())]


def eased_value(look, value, channel):
    low, high = look.bounds.get(channel, (0.0, 1.0))
    return soft_limit(value, low, high, look.knob("soft_width", 0.01))


def finish_channel(look, raw, channel):
    levels = look.levels
    low, high = look.bounds.get(channel, (0.0, 1.0))
    width = look.knob("soft_width", 0.01)
    smallest = look.positive.get(channel, 1.0 / levels)
    # A look that lists its zeros has no others, unless it states more than it lists.
    zeros_closed = bool(look.zero_cells[channel]) and free_zeros(look, channel) <= 0
    chosen = look.chosen()
    least_free_code = smallest_free_code(look, channel)
    # Here every shaping that counts on finished values sees the plateaus.
    raw = with_eased_slice_ends(look, with_blue_plateaus(look, raw), channel)
    eased = with_local_values(look, [soft_limit(value, low, high, width) for value in raw], channel)
    eased = with_inner_step_cap(look, with_edge_steps(look, eased, channel), channel)
    # Finished for every model run: the listed texts are looked up by node alone.
    listed = {i: code_text(round(float(v) * levels), levels) for (i, c), v in chosen.items() if c == channel}
    listed.update({i: "%.6f" % float(v) for (i, c), v in look.fixed.items() if c == channel})
    # The least code a positive value may take (above a raised bound, past a placed smallest
    # value) and the most any value may.
    least_code = max(round(low * levels) + 1 if low > 0 else 1, least_free_code if channel in look.positive else 1)
    most_code = round(high * levels) - 1
    texts = []
    for i, value in enumerate(eased):
        if i in listed:
            texts.append(listed[i])
            continue
        if low <= 0 and (zeros_closed or value > 0):
            value = max(value, smallest)
        n = min(round(max(value, 0.0) * levels), levels - 1)
        texts.append(code_text(min(max(n, least_code) if n > 0 or low > 0 else n, most_code), levels))
    return texts


def run_raw(look, anchors, lifts):
    curves = grey_curves(look, anchors)
    depth = look.knob("zero_depth", 0.02)
    models = [ChannelModel(curves[c], c, channel_anchors(look, anchors, c), depth, lifts[c]) for c in range(3)]
    return evaluate(models)


def fitted_channel(look, channel, column, bound):
    """A channel shaped to its stated falls, then to its stated ranks and slice ranges."""

    def fitted(values):
        return fit_channel_slices(look, channel, remap_channel(look, channel, values, bound), bound)

    def finished(values):
        # A look may count the shaped falls through the holds that come after
        # (`model falls_through_holds_C 1`), where they move many of them.
        held = fitted(values)
        if look.knob("falls_through_holds_" + CHANNELS[channel], 0):
            held = held_channel(look, held, channel)
        return [float(t) for t in finish_channel(look, held, channel)]

    # Shaping along the other axes moves the own-axis steps too: the own falls are shaped last.
    shaped = shape_cross_falls(look, channel, column, bound, finished)
    return fitted(shape_falls(look, channel, shaped, bound, finished))


def run_model(look, anchors, lifts=(0.0, 0.0, 0.0), tilts=NO_TILTS, pull=0.0):
    bound = {**channel_pins(look), **anchors}
    raw = with_zero_regions(look, with_zero_blocks(look, with_zero_overlap(look, run_raw(look, anchors, lifts))))
    raw = cap_chroma(look, with_tilts(look, raw, bound, look_lean(look, tilts)), bound)
    raw = cap_chroma_gain(look, pull_chroma(raw, bound, pull), bound)
    # The common turn is fitted on the colours as they come out once pinks and violets have parted.
    raw = keep_overall_order(look, raw, bound, lambda columns: with_magenta_parting(look, columns, bound))
    raw = with_own_rise(look, with_magenta_parting(look, raw, bound), bound)
    fitted = keep_hue_order(look, [fitted_channel(look, c, raw[c], bound) for c in range(3)], bound)
    # Turning hues moves values between channels and so undoes some of the shaped
    # falls; a look may shape a channel's falls again on the turned colours.
    fitted = [fitted_channel(look, c, fitted[c], bound) if look.knob("reshape_after_turn_" + CHANNELS[c], 0)
              else fitted[c] for c in range(3)]
    fitted = with_border_orders(look, fitted, bound)
    # A face lean moves values across the stated ranks and the own-axis steps: the leaned
    # channel is shaped to them again.
    fitted = [fitted_channel(look, c, leaned_channel(look, fitted[c], c, bound), bound) if face_leans(look, c)
              else fitted[c] for c in range(3)]
    fitted = with_gain_pull(look, fitted, bound)
    fitted = [with_mean_by_rank(look, fitted[c], c, bound, lambda values, c=c: finished_values(look, values, c))
              for c in range(3)]
    held = with_ramp_peaks(look, [held_channel(look, fitted[c], c) for c in range(3)], bound)
    return [finish_channel(look, held[c], c) for c in range(3)]


def held_channel(look, values, channel):
    values = with_listed_dents(look, with_grey_step_order(look, values, channel), channel)
    shaped = with_turned_edges(look, with_mean_curve(look, with_placed_falls(look, values, channel), channel), channel)
    held = with_cross_fall_depth(look, with_fall_depth(look, shaped, channel), channel)
    held = with_falls_off_grey(look, with_falls_held_in_place(look, held, channel), channel)
    held = with_floor_box(look, held, channel, lambda value: eased_value(look, value, channel))
    held = with_toe_dent(look, with_dip(look, with_strict_rise(look, held, channel), channel), channel)
    held = with_placed_bend(look, with_steepest_climb(look, held, channel), channel)
    held = with_bend_cap(look, with_step_cap(look, held, channel), channel)
    held = with_edge_falls(look, with_eased_creases(look, held, channel), channel)
    return with_toe_fall(look, held, channel)


def finished_values(look, values, channel):
    return [float(t) for t in finish_channel(look, held_channel(look, values, channel), channel)]


def channel_pins(look):
    return {key: float(v) for key, v in look.pins.items()}


def channel_means(texts):
    return [sum(float(t) for t in column) / len(column) for column in texts]


def fit_means(look, anchors, rounds=8):
    """Lifts the off-axis colours of each channel until its mean is the stated one (secant steps)."""
    stated = {CHANNELS.index(args[0]): value for kind, args, value in look.targets
              if kind == "mean" and not look.knob("mean_by_rank_" + args[0], 0)}
    lifts = [0.0, 0.0, 0.0]
    texts = run_model(look, anchors)
    # A lift moves the channels apart off the grey axis: it turns hues, and a look
    # that states how often they keep their order must not pay for its means so.
    if not stated or stated_shares(look):
        return texts, lifts
    previous = [(lift, mean) for lift, mean in zip(lifts, channel_means(texts))]
    # A channel whose mean the bow settles keeps the lift its look gives it (`model lift_C`).
    lifts = [-0.05 if c in stated else look.knob("lift_" + CHANNELS[c], 0.0) for c in range(3)]
    limit = look.knob("lift_limit", 0.3)
    for _ in range(rounds):
        texts = run_model(look, anchors, lifts)
        means = channel_means(texts)
        if all(abs(means[c] - stated[c]) < MEAN_PRECISION for c in stated):
            break
        following = list(lifts)
        for c in stated:
            (l0, m0), l1, m1 = previous[c], lifts[c], means[c]
            if m1 != m0:
                # Bounded: a larger lift would fold colours over rather than shade them.
                following[c] = min(max(l1 + (stated[c] - m1) * (l1 - l0) / (m1 - m0), -limit), limit)
        previous = list(zip(lifts, means))
        lifts = following
    return texts, lifts


def build(look):
    anchors = {key: float(v) for key, v in look.fixed.items()}
    texts, lifts = fit_means(look, anchors)
    bound = {**channel_pins(look), **anchors}
    texts, tilts = fit_tilts(look, texts, bound, lambda tilts: run_model(look, anchors, lifts, tilts))
    corrections = off_node_corrections(look, texts)
    if corrections:
        anchors = {**anchors, **corrections}
    # The corrected corners take a second pass that bends the field smoothly
    # through them instead of leaving a spike; the chroma pull rides on it.
    pull = look.knob("pull_chroma_gain", 0.0)
    if corrections or pull:
        texts = run_model(look, anchors, lifts, tilts, pull)
    return settled(look, texts)


def settled(look, texts):
    fit_lookups(look, texts)
    for settle in (with_zero_places, settle_zero_top, with_rising_lines, with_mean_steps, settle_rise_after_tilts,
                   settle_order_kept, settle_below_floor, settle_counts, settle_slice_ends, settle_cross_falls,
                   settle_level_counts, settle_both_zero, settle_zero_places, settle_spreads, settle_quantiles,
                   with_blue_runs, with_red_levels, settle_identical, settle_largest_step, settle_largest_bend,
                   settle_cross_falls_after_bends,
                   settle_placed_falls, settle_strict_rise, settle_distinct, settle_order_kept_late,
                   settle_order_shares, settle_jump_codes, settle_rise_codes, settle_mean_codes, settle_listed_falls,
                   settle_own_level_pairs, settle_falls_in_place, settle_distinct, settle_bend_quantiles,
                   settle_lone_extremes, settle_shared_codes):
        texts = settle(look, texts)
    # How values are written depends on nothing but the codes they land on: settled after every
    # other pass, on whatever values those leave.
    return settle_value_forms(look, texts)


def source_text(look, texts):
    lines = [
        "// Generated by data/printlook/generator/generate_print_looks.py from",
        "// data/printlook/looks/%s. Do not edit; regenerate instead." % os.path.basename(look.path),
        '#include "PrintLookTable.h"',
        "",
        "#include <iterator>",
        "",
        "namespace {",
        "",
        "// Node (r, g, b) at ((r * 33) + g) * 33 + b, blue fastest.",
        "constexpr printlook::float3 kEntries[] = {",
    ]
    lines += ["    {%sf, %sf, %sf}," % (texts[0][i], texts[1][i], texts[2][i]) for i in range(COUNT)]
    init = "init" + look.name[0].upper() + look.name[1:]
    lines += [
        "};",
        "static_assert(std::size(kEntries) == kPrintLookSize * kPrintLookSize * kPrintLookSize);",
        "",
        "PrintLookTable %s() { return PrintLookTable(std::begin(kEntries), std::end(kEntries)); }" % init,
        "",
        "}  // namespace",
        "",
        "const PrintLookTable %s = %s();" % (look.name, init),
        "",
    ]
    return "\n".join(lines)


def outputs(file_name):
    """{path: text} of everything generated from one look description."""
    look = with_ray_codes(with_slope_codes(Look(os.path.join(ROOT, "looks", file_name))))
    texts = build(look)
    table_file = look.name[0].upper() + look.name[1:] + ".cpp"
    return {os.path.join(ROOT, "generated", table_file): source_text(look, texts),
            os.path.join(ROOT, "reports", file_name[:-len(".look")] + ".md"): report_text(look, texts)}


def differs(path, text):
    if not os.path.exists(path):
        return True
    with open(path) as stream:
        return stream.read() != text


def main(arguments):
    check = "--check" in arguments
    names = [a for a in arguments if not a.startswith("--")]
    files = sorted(f for f in os.listdir(os.path.join(ROOT, "looks"))
                   if f.endswith(".look") and (not names or f[:-len(".look")] in names))
    # The looks that state the most take longest: started first, they do not finish last.
    slowest_first = sorted(files, key=lambda f: -len(Look(os.path.join(ROOT, "looks", f)).targets))
    with multiprocessing.Pool(min(JOBS, len(files))) as pool:
        results = dict(zip(slowest_first, pool.map(outputs, slowest_first, chunksize=1)))
    stale = []
    for generated in (results[f] for f in files):
        for path, text in generated.items():
            if check:
                stale += [os.path.relpath(path, ROOT)] if differs(path, text) else []
            else:
                with open(path, "w") as stream:
                    stream.write(text)
                print("written: %s" % os.path.relpath(path, ROOT))
    if stale:
        print("not what the generator writes (regenerate): %s" % ", ".join(stale))
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
