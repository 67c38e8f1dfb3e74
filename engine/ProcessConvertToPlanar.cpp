#include "ProcessConvertToPlanar.h"

#include "BorderShares.h"
#include "LutLookup.h"
#include "StageRows.h"
#include "cpu/Interleave.h"

ProcessConvertToPlanar::ProcessConvertToPlanar(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect), values_(values) {}

ProcessConvertToPlanar::~ProcessConvertToPlanar() = default;

// Images and planes share one coordinate system; only what both hold is touched, and the Source
// row is clamped into the image so that a window taller than the Source repeats its last row.
// Non-finite values are made finite on the way in, before any filter can spread them.
void ProcessConvertToPlanar::multiThreadProcessImages(OfxRectI window) {
  const PlanarPixel& dst = values_.dst;
  const OfxRectI& bounds = values_.srcImage->getBounds();
  const OfxRectI rect = intersectRect(window, dst.imageRect());
  const int x1 = std::max(rect.x1, bounds.x1);
  const int x2 = std::min(rect.x2, bounds.x2);
  if (x1 >= x2 || bounds.y1 >= bounds.y2) return;
  forEachRowUntilAbort(*this, rect.y1, rect.y2, [&](int y) {
    const int row = std::min(std::max(y, 0), bounds.y2 - 1);
    const auto* pixel = static_cast<const float*>(values_.srcImage->getPixelAddress(x1, row));
    if (!pixel) return;
    const uint32_t start = dst.indexOf(static_cast<uint32_t>(x1), static_cast<uint32_t>(y));
    cpu::splitRgba(pixel, dst.cpuPlane(0) + start, dst.cpuPlane(1) + start, dst.cpuPlane(2) + start,
                   static_cast<uint32_t>(x2 - x1));
    for (int c = 0; c < 3; ++c) {
      float* plane = dst.cpuPlane(c) + start;
      for (int x = 0; x < x2 - x1; ++x) plane[x] = pixelmath::finiteInput(plane[x], values_.inputTop);
    }
  });
}

void ProcessConvertToPlanar::postProcess() {
  if (cpuPathSelected()) extendEdgesOnWorkers(*this, values_.dst);
}
