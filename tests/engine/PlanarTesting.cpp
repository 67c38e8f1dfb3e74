/*
 * Holds planes and images in ordinary host memory for the tests, moves them to and from plane
 * buffers and compares them bit for bit. Planes use the buffers' layout, rows one after another
 * with the border included, so whole planes move by memcpy. Random contents depend only on the
 * seed and the size, which makes failures repeatable.
 */
#include "PlanarTesting.h"

#include <cstring>
#include <limits>
#include <random>

// width and height include the border on both sides: an image 4 wide with border 1 gives width 6.
// All elements start at 0.
Planes::Planes(int imageWidth, int imageHeight, int border)
    : width(imageWidth + 2 * border), height(imageHeight + 2 * border), border(border) {
  for (auto& plane : data) plane.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0f);
}

Planes Planes::of(const PlanarPixel& buffer) {
  Planes planes(buffer.imageWidth(), buffer.imageHeight(), buffer.border);
  // Copies the border too. The result is independent of the buffer, which may change or be
  // released afterwards.
  for (int c = 0; c < 3; ++c)
    std::memcpy(planes.data[c].data(), buffer.cpuPlane(c), planes.data[c].size() * sizeof(float));
  return planes;
}

void Planes::fillRandom(uint32_t seed, float lo, float hi) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> value(lo, hi);
  // One generator runs through the planes in turn, border included, so the three planes get
  // different values.
  for (auto& plane : data)
    for (float& v : plane) v = value(engine);
}

// The buffer must have the same image size and border as these planes; nothing here checks it. A
// const reference suffices because the data is written through its plane pointers.
void Planes::storeInto(const PlanarPixel& buffer) const {
  for (int c = 0; c < 3; ++c) std::memcpy(buffer.cpuPlane(c), data[c].data(), data[c].size() * sizeof(float));
}

// Comparing bits lets a NaN match an identical NaN and tells -0 from +0, neither of which == does.
uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

::testing::AssertionResult sameBits(const Planes& expected, const Planes& actual) {
  // Equal widths are not enough: 6 + 2 * 1 and 4 + 2 * 2 are both 8, yet their image areas differ.
  if (expected.width != actual.width || expected.height != actual.height || expected.border != actual.border)
    return ::testing::AssertionFailure() << "layouts differ";
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < expected.height; ++row)
      for (int col = 0; col < expected.width; ++col) {
        // row and col count from the corner of the border. The message subtracts the border, so
        // negative coordinates mean the left or top border.
        const size_t i =
            static_cast<size_t>(row) * static_cast<size_t>(expected.width) + static_cast<size_t>(col);
        if (bitsOf(expected.data[c][i]) != bitsOf(actual.data[c][i]))
          return ::testing::AssertionFailure()
                 << "first difference in plane " << c << " at image pixel (" << col - expected.border << ", "
                 << row - expected.border << "): expected " << expected.data[c][i] << ", got "
                 << actual.data[c][i];
      }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameBits(const Planes& expected, const PlanarPixel& actual) {
  return sameBits(expected, Planes::of(actual));
}

// The view points into the vectors of planes, so writes through it change planes, which must
// outlive it.
PlanarPixel viewOf(Planes& planes) {
  PlanarPixel view;
  view.width = planes.width;
  view.height = planes.height;
  view.border = planes.border;
  for (int c = 0; c < 3; ++c) view.plane[c] = planes.data[c].data();
  return view;
}

testhost::Image randomImage(int width, int height, uint32_t seed) {
  testhost::Image image(width, height);
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> value(-0.5f, 1.5f);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.set(x, y, {value(engine), value(engine), value(engine), value(engine)});
  // Rotated by one component per pixel: pixel 0 of row 2 gets NaN, +infinity, -infinity, -7, and
  // pixel 4 gets 1e9, NaN, +infinity, -infinity. Narrow images take fewer of these pixels, and
  // images of at most two rows take none.
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -7.0f, 1e9f};
  for (int x = 0; x < static_cast<int>(std::size(specials)) && x < width && height > 2; ++x)
    image.set(x, 2, {specials[x], specials[(x + 1) % 5], specials[(x + 2) % 5], specials[(x + 3) % 5]});
  return image;
}

::testing::AssertionResult sameBits(const testhost::Image& expected, const testhost::Image& actual) {
  // The expected image sets the range, so the actual one must be at least as large.
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x)
      for (int c = 0; c < 4; ++c)
        if (bitsOf(expected.pixel(x, y)[c]) != bitsOf(actual.pixel(x, y)[c]))
          return ::testing::AssertionFailure()
                 << "first difference at pixel (" << x << ", " << y << ") component " << c << ": expected "
                 << expected.pixel(x, y)[c] << ", got " << actual.pixel(x, y)[c];
  return ::testing::AssertionSuccess();
}
