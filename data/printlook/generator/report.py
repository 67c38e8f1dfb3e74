"""The markdown report of one generated look."""

from lookfile import CHANNELS, index_node
from lookup import tetrahedral
from metrics import COUNT_KINDS, Measures
from forms import FORM_KINDS
from places import offending_nodes
from zero_places import zero_place_lines


def format_number(kind, value):
    return "%d" % value if kind in COUNT_KINDS else "%.6f" % value


def binding_lines(look, texts):
    wrong = [(index_node(i), CHANNELS[c]) for (i, c), text in sorted(look.fixed.items())
             if float(texts[c][i]) != float(text)]
    lines = ["## Bound nodes", "",
             "%d bound values checked (entries, named values, black floor, listed zeros): %s." %
             (len(look.fixed), "all exact" if not wrong else "%d differ: %s" % (len(wrong), wrong)), ""]
    chosen = look.chosen()
    if chosen:
        lines += ["%d values chosen by the look where only the value is stated: %s." %
                  (len(chosen), ", ".join("%s at %s = %s" % (CHANNELS[c], index_node(i), v)
                                          for (i, c), v in sorted(chosen.items()))), ""]
    return lines


def lookup_lines(look, measures):
    lines = ["## Lookups", "", "| input | stated | generated | largest difference |", "|---|---|---|---|"]
    for point, expected in look.lookups:
        got, _, _ = tetrahedral(measures.values, point)
        diffs = [abs(g - e) for g, e in zip(got, expected) if e is not None]
        lines.append("| %s | %s | %s | %.2g |" % (
            ", ".join("%g" % x for x in point),
            ", ".join("-" if e is None else "%.6f" % e for e in expected),
            ", ".join("%.6f" % g for g in got), max(diffs)))
    return lines + [""]


def bound_lines(look, measures):
    lines = ["## Bounds", "", "| channel | stated min | generated min | at | stated max | generated max | at |",
             "|---|---|---|---|---|---|---|"]
    for channel, (low, high) in sorted(look.bounds.items()):
        v = measures.values[channel]
        lo, hi = min(v), max(v)
        at_lo = [index_node(i) for i, x in enumerate(v) if x == lo]
        at_hi = [index_node(i) for i, x in enumerate(v) if x == hi]
        lines.append("| %s | %.6f | %.6f | %s | %.6f | %.6f | %s |" % (
            CHANNELS[channel], low, lo, where(at_lo), high, hi, where(at_hi)))
    return lines + [""] + positive_lines(look, measures)


def positive_lines(look, measures):
    if not look.positive:
        return []
    lines = ["| channel | stated smallest positive | generated | at |", "|---|---|---|---|"]
    for channel, stated in sorted(look.positive.items()):
        v = measures.values[channel]
        least = min(x for x in v if x > 0)
        at = [index_node(i) for i, x in enumerate(v) if x == least]
        lines.append("| %s | %.6f | %.6f | %s |" % (CHANNELS[channel], stated, least, where(at)))
    return lines + [""]


def where(nodes):
    return "%s" % (nodes[0],) if len(nodes) == 1 else "%d nodes, first %s" % (len(nodes), nodes[0])


def target_lines(look, measures, left_out=()):
    """The stated properties' rows, but those of the kinds left_out, which are not measured."""
    rows = []
    for kind, args, stated in look.targets:
        if kind in left_out:
            continue
        got = measures.measure(kind, args)
        difference = got - stated
        met = abs(difference) <= look.precisions[(kind, tuple(args))] + 1e-12
        rows.append((met, "| %s %s | %s | %s | %s | %s |" % (
            kind, " ".join(args), format_number(kind, stated), format_number(kind, got),
            format_number(kind, difference), "yes" if met else "**no**")))
    lines = ["## Stated properties", "",
             "A property is met when the table's value is the stated one at the precision it is "
             "stated with: a count exactly, a value or percentage within half a unit of its last "
             "written digit. Met: %d of %d." % (sum(met for met, _ in rows), len(rows)), "",
             "| property | stated | generated | difference | met |", "|---|---|---|---|---|"]
    lines.append("| largest step between neighbours (smoothness) | - | %.6f | - | - |" % measures.m_largest_step())
    lines.append("| largest second difference along an axis (smoothness) | - | %.6f | - | - |"
                 % measures.m_max_second_diff())
    grey = measures.grey_rise()
    lines.append("| grey axis never falls, rises strictly from node | - | %s | - | - |" %
                 ("falls somewhere" if grey is None else grey))
    return lines + [row for _, row in rows] + [""]


def place_lines(look, measures):
    if not look.places:
        return []
    lines = ["## Stated places", "", "| only | holds |", "|---|---|"]
    for words in look.places:
        wrong = offending_nodes(words, measures.values)
        lines.append("| %s | %s |" % (" ".join(words), "yes" if not wrong else
                                       "**no**: %d nodes, first %s" % (len(wrong), wrong[0])))
    return lines + [""]


def report_text(look, texts, left_out=()):
    """The report; the rows of the stated kinds left_out are left out and the tally of properties
    met counts only the others."""
    measures = Measures(texts, look.levels)
    lines = ["# %s" % look.name, "",
             "Generated from looks/%s by generator/generate_print_looks.py." % look.path.split("/")[-1], ""]
    lines += binding_lines(look, texts)
    lines += lookup_lines(look, measures)
    lines += bound_lines(look, measures)
    lines += zero_place_lines(look, measures.values)
    lines += target_lines(look, measures, left_out)
    lines += place_lines(look, measures)
    if look.notes:
        lines += ["## Stated properties not measured here", ""] + ["- " + note for note in look.notes] + [""]
    return "\n".join(lines)


def rows_but(look, texts, kinds):
    """The report's lines but the rows of kinds and the tally of properties met: what a settling
    pass of those kinds must leave as it was. The form counts are left out too, since they are
    settled last, on whatever values the other passes leave."""
    left_out = tuple(kinds) + tuple(FORM_KINDS)
    # Rows of the kinds left out are not measured at all: they would be dropped, and the form
    # counts are among the dearest measures.
    rows = tuple("| %s " % kind for kind in left_out)
    return [line for line in report_text(look, texts, set(left_out)).splitlines()
            if not line.startswith(rows) and "Met:" not in line]
