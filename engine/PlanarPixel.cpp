/*
 * Implements the row operations on planar RGB buffers and the buffer that keeps its planes in host
 * memory. Rectangle operations turn image coordinates into element indices through forEachRectRow,
 * while the border operations copy edge pixels outward. Their share versions can run on several
 * workers because each share writes its own border elements and reads only image pixels.
 * PlanarPixelCPU allocates and locks its planes on construction, and one release routine undoes
 * both steps.
 */
#include "PlanarPixel.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "DetailMath.h"
#include "cpu/RowLookups.h"
#include "ofxsImageEffect.h"

namespace {

// Left and right border columns of image rows firstRow .. endRow - 1 of `target` from the edge
// pixels of `source`.
void fillColumnsFrom(const PlanarPixel& target, const PlanarPixel& source, int firstRow, int endRow) {
  const uint32_t width = static_cast<uint32_t>(target.width);
  const uint32_t border = static_cast<uint32_t>(target.border);
  for (int c = 0; c < 3; ++c) {
    float* dst = target.cpuPlane(c);
    const float* src = source.cpuPlane(c);
    for (uint32_t r = border + static_cast<uint32_t>(firstRow); r < border + static_cast<uint32_t>(endRow);
         ++r) {
      // With an image width of 4 and a border of 2 the stride is 8: floats 0 and 1 take float 2,
      // and floats 6 and 7 take float 5.
      const uint32_t row = r * width;
      std::fill_n(dst + row, border, src[row + border]);
      std::fill_n(dst + row + width - border, border, src[row + width - border - 1]);
    }
  }
}

// Padded rows first .. end - 1 of a plane as copies of padded row `from` with its border columns
// taken from its edge pixels, without reading those border columns, which another worker may be
// writing.
void writeExtendedRows(float* plane, uint32_t width, uint32_t border, uint32_t from, uint32_t first,
                       uint32_t end) {
  const float* source = plane + from * width;
  for (uint32_t r = first; r < end; ++r) {
    float* row = plane + r * width;
    std::fill_n(row, border, source[border]);
    std::memcpy(row + border, source + border, (width - 2 * border) * sizeof(float));
    std::fill_n(row + width - border, border, source[width - border - 1]);
  }
}

// The border rows above and below a plane's image that a share of `rows` image rows writes: in
// proportion, so that the shares together write each once.
uint32_t borderRowsBefore(int imageRow, int rows, uint32_t border) {
  // For 100 rows and a border of 10, image rows 25 to 49 yield 250 / 100 = 2 and 500 / 100 = 5, so
  // border rows 2 to 4. One share's end is computed exactly like the next one's start, so rounding
  // leaves neither gap nor overlap.
  return static_cast<uint32_t>(int64_t{imageRow} * border / rows);
}

// Planes are indexed in unsigned 32-bit arithmetic, so larger buffers are refused.
uint32_t elementCount(int width, int height, int border) {
  if (width < 0 || height < 0 || border < 0) throw std::bad_alloc();
  // A 65536 x 65536 image without border has 2^32 elements, which would wrap to 0 in 32 bits and
  // pass the limit; the 64-bit product is refused.
  const int64_t count = (int64_t{height} + 2 * int64_t{border}) * (int64_t{width} + 2 * int64_t{border});
  if (count > int64_t{UINT32_MAX}) throw std::bad_alloc();
  return static_cast<uint32_t>(count);
}

}  // namespace

void PlanarPixel::applyLut(const OfxRectI& rect, const float* table) const {
  forEachRectRow(*this, rect, [&](int c, uint32_t start, uint32_t count) {
    float* row = cpuPlane(c) + start;
    // The row is both input and output, so the conversion happens in place.
    cpu::lookupCodeIndexedRow(row, row, count, table);
  });
}

void mixRow(float* self, const float* other, uint32_t count, float amount) {
  // The amount weights self, not other: 0.25 keeps a quarter of self and takes three quarters of
  // other.
  const float keep = 1.0f - amount;
  for (uint32_t x = 0; x < count; ++x) self[x] = pixelmath::blendMix(other[x], self[x], keep, amount);
}

void PlanarPixel::mixPlanes(const PlanarPixel& other, const OfxRectI& rect, float amount) const {
  forEachRectRow(*this, rect, [&](int c, uint32_t start, uint32_t count) {
    // The start index comes from this buffer's stride and border and is reused for other, hence
    // the need for equal layouts.
    mixRow(cpuPlane(c) + start, other.cpuPlane(c) + start, count, amount);
  });
}

void copyRect(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect) {
  forEachRectRow(dst, rect, [&](int c, uint32_t start, uint32_t count) {
    // memcpy does not allow overlap, so dst and src must not be views of the same planes.
    std::memcpy(dst.cpuPlane(c) + start, src.cpuPlane(c) + start, count * sizeof(float));
  });
}

void PlanarPixel::fillBorderColumns(const PlanarPixel& source) const {
  fillColumnsFrom(*this, source, 0, imageHeight());
}

void PlanarPixel::fillBorderColumns(const PlanarPixel& source, int firstRow, int endRow) const {
  fillColumnsFrom(*this, source, firstRow, endRow);
}

void PlanarPixel::extendEdges(int firstRow, int endRow) const {
  const int rows = imageHeight();
  // borderRowsBefore divides by the row count, so an image without rows must not reach it.
  if (rows <= 0 || imageWidth() <= 0) {
    extendEdges();
    return;
  }
  fillColumnsFrom(*this, *this, firstRow, endRow);
  const uint32_t w = static_cast<uint32_t>(width);
  const uint32_t b = static_cast<uint32_t>(border);
  const uint32_t first = borderRowsBefore(firstRow, rows, b);
  const uint32_t end = borderRowsBefore(endRow, rows, b);
  const uint32_t bottom = static_cast<uint32_t>(height) - b;
  for (int c = 0; c < 3; ++c) {
    writeExtendedRows(cpuPlane(c), w, b, b, first, end);
    // Continuing the example of 100 rows and border 10, bottom is 110: the share of image rows 25
    // to 49 writes padded rows 2 to 4 from row 10 and rows 112 to 114 from row 109.
    writeExtendedRows(cpuPlane(c), w, b, bottom - 1, bottom + first, bottom + end);
  }
}

void PlanarPixel::extendEdges() const {
  // The columns must come first: the full-width row copies below then carry them into the corners.
  fillColumnsFrom(*this, *this, 0, imageHeight());
  const uint32_t rowFloats = static_cast<uint32_t>(width);
  const uint32_t border = static_cast<uint32_t>(this->border);
  const uint32_t bottom = static_cast<uint32_t>(height) - border;
  for (int c = 0; c < 3; ++c) {
    float* data = cpuPlane(c);
    const float* first = data + border * rowFloats;
    const float* last = data + (bottom - 1) * rowFloats;
    for (uint32_t r = 0; r < border; ++r) {
      std::memcpy(data + r * rowFloats, first, rowFloats * sizeof(float));
      std::memcpy(data + (bottom + r) * rowFloats, last, rowFloats * sizeof(float));
    }
  }
}

std::unique_ptr<PlanarPixel> PlanarPixelCPU::create(OFX::ImageEffect& effect, int width, int height,
                                                    int border) {
  return std::unique_ptr<PlanarPixel>(new PlanarPixelCPU(effect, width, height, border));
}

PlanarPixelCPU::PlanarPixelCPU(OFX::ImageEffect& effect, int width, int height, int border) {
  // The size check runs before anything is allocated, so a refused size leaves nothing to undo.
  const size_t bytes = size_t{elementCount(width, height, border)} * sizeof(float);
  this->height = height + 2 * border;
  this->width = width + 2 * border;
  this->border = border;
  try {
    for (int c = 0; c < 3; ++c) {
      imageMemory[c] = std::make_unique<OFX::ImageMemory>(bytes, &effect);
      plane[c] = imageMemory[c]->lock();
    }
  } catch (...) {
    // A constructor that throws never reaches its destructor, so the planes locked so far are
    // unlocked here before the exception goes on.
    release();
    throw;
  }
}

PlanarPixelCPU::~PlanarPixelCPU() {
  release();
}

// Unlocks the planes in order and frees them in reverse order.
void PlanarPixelCPU::release() {
  // A plane pointer is set only once its lock has succeeded, so a partly built buffer unlocks just
  // what it locked.
  for (int c = 0; c < 3; ++c)
    if (plane[c]) imageMemory[c]->unlock();
  for (int c = 2; c >= 0; --c) {
    imageMemory[c].reset();
    plane[c] = nullptr;
  }
}
