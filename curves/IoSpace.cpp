/*
 * Chooses the transfer function by comparing the number with the two log encodings; both linear
 * spaces and unknown numbers fall through to the identity, and Kessa4 uses the fixed
 * kExposureIndex.
 */
#include "IoSpace.h"

#include "ColorCurves.h"

std::function<float(float)> linearToIoSpace(int ioSpace) {
  if (ioSpace == kIoSpaceKessa4Tamra4) return [](float x) { return kessa4Encode(x, kExposureIndex); };
  if (ioSpace == kIoSpaceKessa3Tamra3) return [](float x) { return kessa3Encode(x); };
  return [](float x) { return x; };
}

std::function<float(float)> ioSpaceToLinear(int ioSpace) {
  if (ioSpace == kIoSpaceKessa4Tamra4) return [](float v) { return kessa4Decode(v, kExposureIndex); };
  if (ioSpace == kIoSpaceKessa3Tamra3) return [](float v) { return kessa3Decode(v); };
  return [](float v) { return v; };
}
