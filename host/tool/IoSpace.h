// The I/O spaces of the effect's colorSpaceTransform parameter, for encoding
// the test chart and for viewing results: 0 Kessa4 log, 1 linear, 2 Kessa3
// log, 3 linear.
#pragma once

#include <functional>

namespace emulsiahost {

std::function<float(float)> linearToIoSpace(int ioSpace);
std::function<float(float)> ioSpaceToLinear(int ioSpace);
// Decodes to linear, then a plain sRGB-like encode of the value clamped to [0, 1].
std::function<float(float)> ioSpaceToDisplay(int ioSpace);

}  // namespace emulsiahost
