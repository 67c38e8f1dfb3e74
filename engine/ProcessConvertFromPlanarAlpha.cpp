/*
 * Writes the finished planes back into an interleaved image, with alpha supplied by a separate
 * image. The window is cut to what the planes and both images share, then each row is joined from
 * four sources.
 */
#include "ProcessConvertFromPlanarAlpha.h"

#include "StageRows.h"
#include "cpu/Interleave.h"

ProcessConvertFromPlanarAlpha::ProcessConvertFromPlanarAlpha(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect), values_(values) {}

ProcessConvertFromPlanarAlpha::~ProcessConvertFromPlanarAlpha() = default;

// Images and planes share one coordinate system; only pixels that the planes and both images hold
// are touched.
void ProcessConvertFromPlanarAlpha::multiThreadProcessImages(OfxRectI window) {
  const PlanarPixel& src = values_.src;
  const OfxRectI rect =
      intersectRect(intersectRect(window, src.imageRect()),
                    intersectRect(values_.dstImage->getBounds(), values_.alphaImage->getBounds()));
  // An empty overlap must stop here, since a negative width would convert to a huge unsigned
  // count.
  if (rect.x1 >= rect.x2) return;
  forEachRowUntilAbort(*this, rect.y1, rect.y2, [&](int y) {
    auto* out = static_cast<float*>(values_.dstImage->getPixelAddress(rect.x1, y));
    const auto* alpha = static_cast<const float*>(values_.alphaImage->getPixelAddress(rect.x1, y));
    // One index serves all three planes, and it accounts for their border, which the images lack.
    const uint32_t start = src.indexOf(static_cast<uint32_t>(rect.x1), static_cast<uint32_t>(y));
    cpu::joinRgba(src.cpuPlane(0) + start, src.cpuPlane(1) + start, src.cpuPlane(2) + start, alpha, out,
                  static_cast<uint32_t>(rect.x2 - rect.x1));
  });
}
