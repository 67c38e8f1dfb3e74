// Plain copies of planar buffers for single-threaded references, and bit-exact comparison.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "PlanarPixel.h"
#include "testhost/Image.h"

// Padded planes in the layout of PlanarPixel, owned by the test. at() takes image coordinates,
// which reach into the border with negative values or values past the image.
struct Planes {
  Planes(int imageWidth, int imageHeight, int border);
  // A copy of all of a buffer's elements, border included.
  static Planes of(const PlanarPixel& buffer);

  float& at(int c, int x, int y) { return data[c][index(x, y)]; }
  float at(int c, int x, int y) const { return data[c][index(x, y)]; }
  size_t index(int x, int y) const {
    return static_cast<size_t>(y + border) * static_cast<size_t>(width) + static_cast<size_t>(x + border);
  }
  int imageWidth() const { return width - 2 * border; }
  int imageHeight() const { return height - 2 * border; }
  // Every element of every plane, border included, from a fixed pseudo-random sequence.
  void fillRandom(uint32_t seed, float lo, float hi);
  // Writes every element into a buffer of the same layout.
  void storeInto(const PlanarPixel& buffer) const;

  int width;
  int height;
  int border;
  std::array<std::vector<float>, 3> data;
};

// Identical bits in every element of every plane (NaN payloads included); the message names the
// first element that differs.
::testing::AssertionResult sameBits(const Planes& expected, const PlanarPixel& actual);
::testing::AssertionResult sameBits(const Planes& expected, const Planes& actual);

uint32_t bitsOf(float value);

// A view of the planes' own storage, so that a stage can work on them directly; valid while the
// planes live and keep their size.
PlanarPixel viewOf(Planes& planes);

// Random values in -0.5 .. 1.5 with NaN, infinities and values far outside 0..1 at the first
// pixels of row 2 (alpha included).
testhost::Image randomImage(int width, int height, uint32_t seed);
// Identical bits in every component of every pixel; the message names the first that differs.
::testing::AssertionResult sameBits(const testhost::Image& expected, const testhost::Image& actual);
