"""Values eased into a range so that only the bound nodes reach its ends."""

# e to the digits the tables were first generated with: a closer one moves written values.
E = 2.718281828


def soft_limit(value, low, high, width):
    """value eased into [low, high] over the last width before each end; a low of 0 or less is no limit."""
    if low > 0 and value < low + width:
        value = low + width * E ** ((value - low - width) / width)
    if value > high - width:
        value = high - width * E ** ((high - width - value) / width)
    return value
