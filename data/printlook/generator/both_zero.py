"""The stated count of entries where R and G are both 0, settled on codes.

Where the zero regions of R and G overlap in a few entries fewer than a look
states, G's zero region moves by as many entries: the smallest G values that
continue a zero run along g inside R's zero region join it, and as many G
zeros outside R's, each at the end of its run, leave it by a code or two.
G keeps its count of zeros, and its steps along g keep their kinds.
"""

from codes import code_text, smallest_free_code
from counts import MOST_MOVES, moved_across
from lookfile import SIZE, index_node

G = 1
# Node index step along g.
ALONG_G = SIZE


def starts_or_continues_run(values, i):
    return index_node(i)[G] == 0 or values[i - ALONG_G] == 0


def ends_run_before_rise(values, i, least_value):
    return index_node(i)[G] < SIZE - 1 and values[i + ALONG_G] > least_value


def settle_both_zero(look, texts):
    """texts with as many entries of R and G both 0 as the look states, where a few are missing."""
    stated = next((int(v) for kind, _, v in look.targets if kind == "both_zero"), None)
    red, green = ([float(t) for t in column] for column in texts[:2])
    # A look that states where the two are both 0 has them settled with its other zero places.
    if stated is None or look.zero_regions:
        return texts
    missing = stated - sum(r == 0 and g == 0 for r, g in zip(red, green))
    if not 0 < missing <= MOST_MOVES:
        return texts
    # A code above the smallest positive one, so that the smallest keeps its places.
    least = smallest_free_code(look, G) + 1
    least_value = float(code_text(least, look.levels))
    free = look.free_nodes(G)
    joining = sorted((i for i in free if red[i] == 0 and green[i] > 0 and starts_or_continues_run(green, i)),
                     key=lambda i: green[i])[:missing]
    leaving = sorted((i for i in free if red[i] != 0 and green[i] == 0 and ends_run_before_rise(green, i, least_value)),
                     key=lambda i: -green[i + ALONG_G])[:missing]
    if len(joining) < missing or len(leaving) < missing:
        return texts
    texts = [list(column) for column in texts]
    moved_across(texts[G], joining, 0, look.levels)
    moved_across(texts[G], leaving, least, look.levels)
    return texts
