"""How often colours keep their channel order, stated for all hues at once.

A look that states only the overall share of inputs whose output keeps the
order of their channels gets one turn for every hue (hue.py turns each colour's
chroma about the grey axis, keeping its size): towards the input's own hue where
too few keep their order, on the way the look already turns it where too many
do. The share is fitted by bisection on the turn.
"""

import functools

from hue import NODES, ORDERS, order_counts, with_turns
from remap import remap_channel, smoothstep

# Bisection steps when fitting the common turn.
STEPS = 10
# Nodes from black over which the turn comes in: the shadows keep the tint of
# the look's black, which decides their order and their place against it. A look
# may keep the tint up to a node (`model turn_black_start`) and take the turn in
# over fewer nodes (`model turn_black_reach`), so that more of its dark colours
# keep their largest channel.
BLACK_REACH = 24


@functools.lru_cache(maxsize=None)
def black_shares_from(start, reach):
    return tuple(smoothstep((max(node) - start) / (reach - start)) for node in NODES)


def black_shares(look):
    """How much of the turn each node takes, from none at black to all past the reach."""
    return black_shares_from(look.knob("turn_black_start", 0.0), look.knob("turn_black_reach", BLACK_REACH))


def overall_share(columns):
    kept, total = order_counts(columns)
    return 100.0 * sum(kept.values()) / sum(total.values())


def turned_by(columns, anchors, turn, shares):
    turned = with_turns(columns, anchors, dict.fromkeys(ORDERS, turn))
    return [[v + (t - v) * share for v, t, share in zip(column, turned_column, shares)]
            for column, turned_column in zip(columns, turned)]


def common_turn(columns, anchors, wanted, then, shares):
    low, high = -1.0, 1.0
    for _ in range(STEPS):
        middle = (low + high) / 2
        if overall_share(then(turned_by(columns, anchors, middle, shares))) < wanted:
            low = middle
        else:
            high = middle
    return (low + high) / 2


def keep_overall_order(look, columns, anchors, then):
    """columns turned so that colours keep their channel order about as often as stated once
    `then` (a later pass that turns some hues) has moved them too.

    Like the per-order turning, each channel's stated distribution is taken up again afterwards."""
    stated = [value for kind, _, value in look.targets if kind == "order_kept"]
    if not stated or not look.knob("turn_to_order_kept", 0):
        return columns
    shares = black_shares(look)
    turn = common_turn(columns, anchors, stated[0], then, shares)
    turned_columns = turned_by(columns, anchors, turn, shares)
    return [remap_channel(look, c, column, anchors) for c, column in enumerate(turned_columns)]
