#include "PlanarPixel.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "DetailMath.h"
#include "LutLookup.h"
#include "ofxsImageEffect.h"

namespace {

// Left and right border columns of the image rows of `target` from the edge pixels of `source`.
void fillColumnsFrom(const PlanarPixel& target, const PlanarPixel& source) {
  const uint32_t width = static_cast<uint32_t>(target.width);
  const uint32_t border = static_cast<uint32_t>(target.border);
  const uint32_t lastRow = static_cast<uint32_t>(target.height) - border;
  for (int c = 0; c < 3; ++c) {
    float* dst = target.cpuPlane(c);
    const float* src = source.cpuPlane(c);
    for (uint32_t r = border; r < lastRow; ++r) {
      const uint32_t row = r * width;
      std::fill_n(dst + row, border, src[row + border]);
      std::fill_n(dst + row + width - border, border, src[row + width - border - 1]);
    }
  }
}

// Planes are indexed in unsigned 32-bit arithmetic, so larger buffers are refused.
uint32_t elementCount(int width, int height, int border) {
  if (width < 0 || height < 0 || border < 0) throw std::bad_alloc();
  const int64_t count = (int64_t{height} + 2 * int64_t{border}) * (int64_t{width} + 2 * int64_t{border});
  if (count > int64_t{UINT32_MAX}) throw std::bad_alloc();
  return static_cast<uint32_t>(count);
}

}  // namespace

void PlanarPixel::applyLut(const OfxRectI& rect, const float* table) const {
  forEachRectRow(*this, rect, [&](int c, uint32_t start, uint32_t count) {
    float* row = cpuPlane(c) + start;
    for (uint32_t x = 0; x < count; ++x) row[x] = pixelmath::lookupCodeIndexedCpu(table, row[x]);
  });
}

void PlanarPixel::mixPlanes(const PlanarPixel& other, const OfxRectI& rect, float amount) const {
  const float keep = 1.0f - amount;
  forEachRectRow(*this, rect, [&](int c, uint32_t start, uint32_t count) {
    float* row = cpuPlane(c) + start;
    const float* otherRow = other.cpuPlane(c) + start;
    for (uint32_t x = 0; x < count; ++x) row[x] = pixelmath::blendMix(otherRow[x], row[x], keep, amount);
  });
}

void copyRect(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect) {
  forEachRectRow(dst, rect, [&](int c, uint32_t start, uint32_t count) {
    std::memcpy(dst.cpuPlane(c) + start, src.cpuPlane(c) + start, count * sizeof(float));
  });
}

void PlanarPixel::fillBorderColumns(const PlanarPixel& source) const {
  fillColumnsFrom(*this, source);
}

void PlanarPixel::extendEdges() const {
  fillColumnsFrom(*this, *this);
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
    release();
    throw;
  }
}

PlanarPixelCPU::~PlanarPixelCPU() {
  release();
}

// Unlocks the planes in order and frees them in reverse order.
void PlanarPixelCPU::release() {
  for (int c = 0; c < 3; ++c)
    if (plane[c]) imageMemory[c]->unlock();
  for (int c = 2; c >= 0; --c) {
    imageMemory[c].reset();
    plane[c] = nullptr;
  }
}
