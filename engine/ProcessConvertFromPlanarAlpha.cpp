#include "ProcessConvertFromPlanarAlpha.h"

#include "StageRows.h"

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
  if (rect.x1 >= rect.x2) return;
  forEachRowUntilAbort(*this, rect.y1, rect.y2, [&](int y) {
    auto* out = static_cast<float*>(values_.dstImage->getPixelAddress(rect.x1, y));
    const auto* alpha = static_cast<const float*>(values_.alphaImage->getPixelAddress(rect.x1, y));
    const uint32_t start = src.indexOf(static_cast<uint32_t>(rect.x1), static_cast<uint32_t>(y));
    const float* r = src.cpuPlane(0) + start;
    const float* g = src.cpuPlane(1) + start;
    const float* b = src.cpuPlane(2) + start;
    for (int x = 0; x < rect.x2 - rect.x1; ++x) {
      float* pixel = out + 4 * x;
      pixel[0] = r[x];
      pixel[1] = g[x];
      pixel[2] = b[x];
      pixel[3] = alpha[4 * x + 3];
    }
  });
}
