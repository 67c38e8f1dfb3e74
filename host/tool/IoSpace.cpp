/*
 * Chooses per-channel curves by I/O space number and returns them as functions, so callers pick
 * once and apply them to many values.
 */
#include "IoSpace.h"

#include <algorithm>
#include <cmath>

#include "ColorCurves.h"

namespace emulsiahost {
namespace {

constexpr float kExposureIndex = 800.0f;

float srgbEncode(float linear) {
  float v = std::clamp(linear, 0.0f, 1.0f);
  return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

}  // namespace

std::function<float(float)> linearToIoSpace(int ioSpace) {
  // Encoder and decoder must use the same exposure index to undo each other.
  if (ioSpace == 0) return [](float x) { return kessa4Encode(x, kExposureIndex); };
  if (ioSpace == 2) return [](float x) { return kessa3Encode(x); };
  // Every number other than 0 and 2 passes values through unchanged.
  return [](float x) { return x; };
}

std::function<float(float)> ioSpaceToLinear(int ioSpace) {
  if (ioSpace == 0) return [](float v) { return kessa4Decode(v, kExposureIndex); };
  if (ioSpace == 2) return [](float v) { return kessa3Decode(v); };
  return [](float v) { return v; };
}

std::function<float(float)> ioSpaceToDisplay(int ioSpace) {
  // The decoder is chosen once, here, and kept inside the returned function.
  return [decode = ioSpaceToLinear(ioSpace)](float v) { return srgbEncode(decode(v)); };
}

}  // namespace emulsiahost
