// The I/O spaces a timeline can be in, as the colorSpaceTransform parameter numbers its options:
// a camera log encoding or linear light, each with its gamut generation.
#pragma once

#include <functional>

enum IoSpace : int {
  kIoSpaceKessa4Tamra4 = 0,
  kIoSpaceLinearTamra4 = 1,
  kIoSpaceKessa3Tamra3 = 2,
  kIoSpaceLinearTamra3 = 3,
};
constexpr int kIoSpaceCount = 4;

// The Tamra3 generation takes and gives Kessa3 code values; every other value, Tamra4.
constexpr bool isTamra3Space(int colorSpaceTransform) {
  return colorSpaceTransform == kIoSpaceKessa3Tamra3 || colorSpaceTransform == kIoSpaceLinearTamra3;
}

// The timeline holds scene-linear light rather than a log encoding.
constexpr bool isLinearSpace(int colorSpaceTransform) {
  return colorSpaceTransform == kIoSpaceLinearTamra4 || colorSpaceTransform == kIoSpaceLinearTamra3;
}

// Scene-linear light into the I/O space's encoding and back; linear spaces pass values unchanged,
// and so does any value no option offers.
std::function<float(float)> linearToIoSpace(int ioSpace);
std::function<float(float)> ioSpaceToLinear(int ioSpace);
