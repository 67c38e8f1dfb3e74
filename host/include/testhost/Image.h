// A host-side float RGBA image. Rows run bottom-up as in OFX: row 0 is the
// bottom (y = bounds.y1), pixel (x, y) is addressed in absolute coordinates.
#pragma once

#include <array>
#include <vector>

#include "ofxCore.h"

namespace testhost {

using RGBA = std::array<float, 4>;

class Image {
 public:
  Image() = default;
  explicit Image(const OfxRectI& bounds, const RGBA& fill = {0.0f, 0.0f, 0.0f, 0.0f});
  Image(int width, int height, const RGBA& fill = {0.0f, 0.0f, 0.0f, 0.0f});

  const OfxRectI& bounds() const { return bounds_; }
  int width() const { return bounds_.x2 - bounds_.x1; }
  int height() const { return bounds_.y2 - bounds_.y1; }
  bool empty() const { return pixels_.empty(); }
  // Tightly packed rows.
  int rowBytes() const { return width() * static_cast<int>(sizeof(RGBA)); }
  size_t byteCount() const { return pixels_.size() * sizeof(float); }

  float* data() { return pixels_.data(); }
  const float* data() const { return pixels_.data(); }
  float* pixel(int x, int y) { return data() + offset(x, y); }
  const float* pixel(int x, int y) const { return data() + offset(x, y); }
  RGBA at(int x, int y) const;
  void set(int x, int y, const RGBA& value);
  void fill(const RGBA& value);
  // Fills the image rows firstRow .. endRow - 1, counted from the bottom row 0.
  void fillRows(const RGBA& value, int firstRow, int endRow);

 private:
  size_t offset(int x, int y) const;

  OfxRectI bounds_{0, 0, 0, 0};
  std::vector<float> pixels_;
};

// The pattern the host pre-fills an Output with, so an unwritten pixel shows.
RGBA nanPixel();
bool sameRect(const OfxRectI& a, const OfxRectI& b);

}  // namespace testhost
