/*
 * Stores an image as one packed run of floats, four per pixel, addressed by coordinates that start
 * at the bounds' x1, y1 rather than at zero. Turning coordinates into a float offset is
 * range-checked, while fills work on whole stored rows.
 */
#include "testhost/Image.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace testhost {

Image::Image(const OfxRectI& bounds, const RGBA& fill) : bounds_(bounds) {
  if (width() < 0 || height() < 0) throw std::invalid_argument("image bounds with negative size");
  pixels_.resize(static_cast<size_t>(width()) * height() * 4);
  this->fill(fill);
}

Image::Image(int width, int height, const RGBA& fill) : Image(OfxRectI{0, 0, width, height}, fill) {}

size_t Image::offset(int x, int y) const {
  if (x < bounds_.x1 || x >= bounds_.x2 || y < bounds_.y1 || y >= bounds_.y2) {
    throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside the image");
  }
  // With bounds {10, 20, 14, 22}, pixel (11, 21) lies one row and one pixel in: (1 * 4 + 1) * 4 =
  // float 20.
  return (static_cast<size_t>(y - bounds_.y1) * width() + (x - bounds_.x1)) * 4;
}

RGBA Image::at(int x, int y) const {
  const float* p = pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, const RGBA& value) {
  float* p = pixel(x, y);
  for (int c = 0; c < 4; ++c) p[c] = value[c];
}

void Image::fill(const RGBA& value) {
  fillRows(value, 0, height());
}

// Rows count from the first stored row, not from y1, and endRow is exclusive, so disjoint ranges
// can be filled from different threads.
void Image::fillRows(const RGBA& value, int firstRow, int endRow) {
  const size_t rowPixels = static_cast<size_t>(width());
  auto* pixels = reinterpret_cast<RGBA*>(pixels_.data());
  std::fill(pixels + static_cast<size_t>(firstRow) * rowPixels,
            pixels + static_cast<size_t>(endRow) * rowPixels, value);
}

RGBA nanPixel() {
  float nan = std::numeric_limits<float>::quiet_NaN();
  return {nan, nan, nan, nan};
}

bool sameRect(const OfxRectI& a, const OfxRectI& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

}  // namespace testhost
