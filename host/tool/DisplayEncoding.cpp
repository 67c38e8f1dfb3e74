/*
 * Chains the I/O space's decoder with an sRGB curve to make one function for viewing.
 */
#include "DisplayEncoding.h"

#include <algorithm>
#include <cmath>

#include "IoSpace.h"

namespace emulsiahost {
namespace {

float srgbEncode(float linear) {
  float v = std::clamp(linear, 0.0f, 1.0f);
  // Linear near black, a power curve above: 0.18 becomes about 0.46.
  return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

}  // namespace

std::function<float(float)> ioSpaceToDisplay(int ioSpace) {
  return [decode = ioSpaceToLinear(ioSpace)](float v) { return srgbEncode(decode(v)); };
}

}  // namespace emulsiahost
