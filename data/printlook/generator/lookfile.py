"""Reading of the look descriptions (looks/*.look).

A description is a list of statements, one per line ('#' starts a comment):

  table NAME                      name of the global table in the library
  levels N                        values are codes n / N (65535 or 65536)
  entry r g b R G B               binding triple of node (r, g, b)
  value r g b C v                 binding value of channel C (R, G or B) at a node
  floor R G B                     the 56-entry black floor of a Tamra3 look
  zeros C r g b0 b1               channel C is exactly 0 at (r, g, b) for b0 <= b <= b1
  pin r g b C v                   a value the look chooses where only the value is known
  local r g b C v                 the same, reached by a local change (local_values.py)
  jump r g b r' g' b' C v         channel C rises by v from (r, g, b) to its next node
                                  (r', g', b') (edge_steps.py)
  deepest C r g b                 channel C falls deepest along its own axis from (r, g, b) to
                                  its next node, by its largest_fall, and nowhere else so deep
                                  (placed_falls.py)
  dips C k0 k1 u v                channel C falls along its own axis only from nodes k0..k1-1
                                  of it, with the two other inputs at most u and v (dips.py)
  dent C k0 k1 u0 u1 v0 v1        channel C falls along its own axis only from nodes k0..k1-1
                                  of it, with the two other inputs in u0..u1 and v0..v1
                                  (toe_dent.py)
  under C r0 r1 g0 g1 b0 b1       channel C lies below its floor value only with r, g and b in
                                  these ranges (floor_box.py)
  zero_region C r0 r1 g0 g1 b0 b1 [a=k ...]
                                  channel C (or both channels CD) 0 only with r, g and b in
                                  these ranges; each run of its zeros along axis a reaches a = k
  zero_rim v                      a non-zero value below v lies next to a zero (zero_places.py)
  zero_top C v                    a value of channel C next to a zero of it is at most v: the
                                  field falls steadily into its zeros (zero_places.py, zero_top.py)
  bound C lo hi                   every value of channel C lies in [lo, hi]
  positive C v                    a non-zero value of channel C is at least v
  model KEY VALUE                 a knob of the look model
  lookup x y z R G B              the lookup of input (x, y, z); '-' leaves a channel open
  target KIND ARGS... VALUE       a stated statistic, measured in the report and met
                                  within the precision VALUE is written with
  only KIND ...                   where the look says a fall, the table's largest fall or step,
                                  a departure from the input's channel order, its largest
                                  turn of hue or a gain of chroma happens and nowhere else;
                                  checked in the report and by a test (places.py); with
                                  `model falls_in_place 1` own-axis falls are shaped there
                                  only (fall_places.py)
  note TEXT                       a stated property that the report lists unmeasured
"""

import re

SIZE = 33
CHANNELS = "RGB"
# How far the node index moves for one step along r, g and b: blue runs fastest.
STRIDES = (SIZE * SIZE, SIZE, 1)
AXIS_STRIDES = dict(zip("rgb", STRIDES))
# The last node along each axis, and the index of the white corner, where every input is 1.
TOP = SIZE - 1
WHITE = SIZE ** 3 - 1
# A prime step through the nodes: k * SCATTER modulo a count of them visits each once when the
# count shares no factor with it, and spreads the moves over the cube instead of gathering them
# in its first lines.
SCATTER = 7919


def half_unit(text):
    """Half a unit of the last digit of a written number: what rounding it hides."""
    decimals = len(text.split(".")[1]) if "." in text else 0
    return 0.5 * 10 ** -decimals


def node_index(r, g, b):
    return (r * SIZE + g) * SIZE + b


def index_node(i):
    return i // (SIZE * SIZE), (i // SIZE) % SIZE, i % SIZE


def in_black_floor(r, g, b):
    return r <= 3 and g <= 3 and b <= 3 and not (g == 3 and b >= 2)


class Look:
    def __init__(self, path):
        self.path = path
        self.name = None
        self.levels = 65535
        self.floor = None
        self.fixed = {}  # (node index, channel) -> six-decimal text
        self.pins = {}
        self.local_values = {}
        self.zero_cells = {0: set(), 1: set(), 2: set()}
        self.jumps = []
        self.deepest = []
        self.dips = []
        self.dents = []
        self.under_boxes = []
        self.zero_regions = []
        self.zero_rim = None
        self.zero_tops = {}  # channel -> the most a value next to one of its zeros may be
        self.bounds = {}
        self.positive = {}
        self.model = {}
        self.lookups = []
        self.targets = []
        # (kind, args) of a target -> half a unit of the last digit it is written with.
        self.precisions = {}
        self.notes = []
        # Words of each `only` statement: where the look says something happens and nowhere else.
        self.places = []
        with open(path) as stream:
            for number, line in enumerate(stream, 1):
                words = line.split("#", 1)[0].split()
                if words:
                    self._read(words, line.strip(), number)
        if self.floor is not None:
            self._add_floor()

    def _read(self, words, line, number):
        kind, args = words[0], words[1:]
        handler = getattr(self, "_read_" + kind, None)
        if handler is None:
            raise ValueError("%s:%d: unknown statement %r" % (self.path, number, kind))
        handler(args, line)

    def _fix(self, node, channel, text):
        key = (node_index(*node), channel)
        if key in self.fixed and float(self.fixed[key]) != float(text):
            raise ValueError("%s: node %s channel %d bound twice" % (self.path, node, channel))
        self.fixed[key] = text

    def _read_table(self, args, line):
        self.name = args[0]

    def _read_levels(self, args, line):
        self.levels = int(args[0])

    def _read_entry(self, args, line):
        node = tuple(int(a) for a in args[:3])
        for channel, text in enumerate(args[3:6]):
            self._fix(node, channel, text)

    def _read_value(self, args, line):
        self._fix(tuple(int(a) for a in args[:3]), CHANNELS.index(args[3]), args[4])

    def _read_floor(self, args, line):
        self.floor = args[:3]

    def _read_zeros(self, args, line):
        channel = CHANNELS.index(args[0])
        r, g, b0, b1 = (int(a) for a in args[1:5])
        for b in range(b0, b1 + 1):
            self._fix((r, g, b), channel, "0")
            self.zero_cells[channel].add(node_index(r, g, b))

    def _read_pin(self, args, line):
        node = tuple(int(a) for a in args[:3])
        self.pins[(node_index(*node), CHANNELS.index(args[3]))] = args[4]

    def _read_local(self, args, line):
        node = tuple(int(a) for a in args[:3])
        self.local_values[(node_index(*node), CHANNELS.index(args[3]))] = args[4]

    def _read_jump(self, args, line):
        near, far = tuple(int(a) for a in args[:3]), tuple(int(a) for a in args[3:6])
        self.jumps.append((near, far, args[6], float(args[7])))

    def _read_deepest(self, args, line):
        self.deepest.append((args[0], tuple(int(a) for a in args[1:4])))

    def _read_dips(self, args, line):
        self.dips.append((args[0], int(args[1]), int(args[2]), (int(args[3]), int(args[4]))))

    def _read_dent(self, args, line):
        numbers = [int(a) for a in args[1:7]]
        self.dents.append((args[0], numbers[0], numbers[1], ((numbers[2], numbers[3]), (numbers[4], numbers[5]))))

    def _read_under(self, args, line):
        numbers = [int(a) for a in args[1:7]]
        self.under_boxes.append((args[0], tuple(zip(numbers[0::2], numbers[1::2]))))

    def _read_zero_region(self, args, line):
        numbers = [int(a) for a in args[1:7]]
        faces = {"rgb".index(axis): int(k) for axis, k in (word.split("=") for word in args[7:])}
        self.zero_regions.append((args[0], tuple(zip(numbers[0::2], numbers[1::2])), faces))

    def _read_zero_rim(self, args, line):
        self.zero_rim = float(args[0])

    def _read_zero_top(self, args, line):
        self.zero_tops[CHANNELS.index(args[0])] = float(args[1])

    def _read_bound(self, args, line):
        self.bounds[CHANNELS.index(args[0])] = (float(args[1]), float(args[2]))

    def _read_positive(self, args, line):
        self.positive[CHANNELS.index(args[0])] = float(args[1])

    def _read_model(self, args, line):
        self.model[args[0]] = float(args[1])

    def _read_lookup(self, args, line):
        point = tuple(float(a) for a in args[:3])
        expected = tuple(None if a == "-" else float(a) for a in args[3:6])
        self.lookups.append((point, expected))

    def _read_target(self, args, line):
        self.targets.append((args[0], args[1:-1], float(args[-1])))
        self.precisions[(args[0], tuple(args[1:-1]))] = half_unit(args[-1])

    def _read_only(self, args, line):
        self.places.append(args)

    def _read_note(self, args, line):
        self.notes.append(re.sub(r"^note\s+", "", line))

    def _add_floor(self):
        for r in range(4):
            for g in range(4):
                for b in range(4):
                    if in_black_floor(r, g, b):
                        for channel in range(3):
                            self._fix((r, g, b), channel, self.floor[channel])

    def chosen(self):
        """The values the look chooses where it states only the value: its pins and local values."""
        chosen = {**self.pins, **self.local_values}
        return {**chosen, **self._lifted_jump_ends(chosen)} if self.knob("edge_lift", 0) else chosen

    def _lifted_jump_ends(self, chosen):
        """The far nodes of lifted jumps: as chosen as their near nodes, so no settling blunts a jump."""
        ends = {}
        for near, far, name, step in self.jumps:
            start = chosen.get((node_index(*near), CHANNELS.index(name)))
            if start is not None:
                ends[(node_index(*far), CHANNELS.index(name))] = "%.6f" % (float(start) + step)
        return ends

    def fixed_nodes(self, channel):
        """The nodes whose value of the channel the look binds (its chosen values not included)."""
        return {i for (i, c) in self.fixed if c == channel}

    def free_nodes(self, channel):
        """The nodes, in order, whose value of the channel the look neither binds nor chooses."""
        chosen = self.chosen()
        return [i for i in range(SIZE ** 3) if (i, channel) not in self.fixed and (i, channel) not in chosen]

    def knob(self, key, default):
        return self.model.get(key, default)
