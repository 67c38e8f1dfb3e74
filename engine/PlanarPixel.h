// Planar RGB images of 32-bit floats, the form every stage between the two planar conversions
// works on. Pixel (x, y) of a plane lies at element (y + border) x width + (x + border); the
// border repeats edge pixels so that the CPU convolutions never clamp.
#pragma once

#include <cstdint>
#include <memory>

#include "ofxCore.h"

namespace OFX {
class ImageEffect;
class ImageMemory;
}  // namespace OFX

// A view of a planar buffer: copying it shares the planes, and destroying it releases nothing.
// The owning variants derive from it and are destroyed through a pointer to this base.
struct PlanarPixel {
  PlanarPixel() = default;
  PlanarPixel(const PlanarPixel&) = default;
  PlanarPixel& operator=(const PlanarPixel&) = default;
  virtual ~PlanarPixel() = default;

  int32_t height = 0;  // padded rows: image rows + 2 x border
  int32_t width = 0;   // padded floats per row, also the row stride
  int32_t border = 0;  // pixels of border on each side
  // R, G, B: host float arrays on the CPU, device addresses or cl_mem objects on the GPU.
  void* plane[3] = {nullptr, nullptr, nullptr};

  // The host address of plane c; meaningful on CPU buffers only.
  float* cpuPlane(int c) const { return static_cast<float*>(plane[c]); }
  // Element index of image pixel (x, y), in the unsigned arithmetic the CPU operations use.
  uint32_t indexOf(uint32_t x, uint32_t y) const {
    return (y + static_cast<uint32_t>(border)) * static_cast<uint32_t>(width) + x +
           static_cast<uint32_t>(border);
  }
  // Columns and rows of the image, border excluded.
  int32_t imageWidth() const { return width - 2 * border; }
  int32_t imageHeight() const { return height - 2 * border; }
  OfxRectI imageRect() const { return {0, 0, imageWidth(), imageHeight()}; }

  // CPU buffers only; they change the planes, never the view. Rectangles are half open and in
  // image coordinates (border excluded).

  // Each element of the rectangle becomes its code-indexed entry of table (68,812 entries).
  void applyLut(const OfxRectI& rect, const float* table) const;
  // Each element of the rectangle becomes (1 - amount) x other + amount x this; other must have
  // this buffer's layout.
  void mixPlanes(const PlanarPixel& other, const OfxRectI& rect, float amount) const;
  // Left and right border columns of every image row take the source's first and last image
  // pixel of that row; source must have this buffer's layout.
  void fillBorderColumns(const PlanarPixel& source) const;
  // The whole border takes the nearest image pixel.
  void extendEdges() const;

  // The two border operations as shares of image rows firstRow .. endRow - 1, which workers can
  // run side by side: the shares of all the rows together do what the whole operation does.
  // extendEdges's share also writes the border rows above and below the image in proportion.
  void fillBorderColumns(const PlanarPixel& source, int firstRow, int endRow) const;
  void extendEdges(int firstRow, int endRow) const;
};

// One row of mixPlanes: self[i] = (1 - amount) x other[i] + amount x self[i].
void mixRow(float* self, const float* other, uint32_t count, float amount);

// Runs fn(c, start, count) for plane c = 0, 1, 2 and each row of the rectangle (image coordinates
// of the buffer, half open), start being the element index of the row's first pixel and count
// its pixels; the rows of a plane come in order.
template <typename Fn>
void forEachRectRow(const PlanarPixel& buffer, const OfxRectI& rect, Fn&& fn) {
  const uint32_t x1 = static_cast<uint32_t>(rect.x1);
  const uint32_t x2 = static_cast<uint32_t>(rect.x2);
  const uint32_t count = x2 > x1 ? x2 - x1 : 0;
  for (int c = 0; c < 3; ++c)
    for (uint32_t y = static_cast<uint32_t>(rect.y1); y < static_cast<uint32_t>(rect.y2); ++y)
      fn(c, buffer.indexOf(x1, y), count);
}

// A band of the render window in image coordinates of a buffer that holds the Source image.
inline OfxRectI bufferRect(const OfxRectI& window, const OfxRectI& srcBounds) {
  return {window.x1 - srcBounds.x1, window.y1 - srcBounds.y1, window.x2 - srcBounds.x1,
          window.y2 - srcBounds.y1};
}

// Copies the rectangle of every plane of src into dst; both have one layout.
void copyRect(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect);

// Planes in host image memory, associated with the effect instance and locked for the buffer's
// whole life.
class PlanarPixelCPU : public PlanarPixel {
 public:
  // Throws std::bad_alloc when the host is out of memory or the planes would reach 2^32
  // elements, OFX::Exception::Suite for any other refusal of the host.
  static std::unique_ptr<PlanarPixel> create(OFX::ImageEffect& effect, int width, int height, int border);

  PlanarPixelCPU(const PlanarPixelCPU&) = delete;
  PlanarPixelCPU& operator=(const PlanarPixelCPU&) = delete;
  ~PlanarPixelCPU() override;

 private:
  PlanarPixelCPU(OFX::ImageEffect& effect, int width, int height, int border);
  void release();

  std::unique_ptr<OFX::ImageMemory> imageMemory[3];
};
