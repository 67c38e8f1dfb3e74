// Viewing a result of the effect: from its I/O space to a display encoding.
#pragma once

#include <functional>

namespace emulsiahost {

// Decodes to linear, then a plain sRGB-like encode of the value clamped to [0, 1].
std::function<float(float)> ioSpaceToDisplay(int ioSpace);

}  // namespace emulsiahost
