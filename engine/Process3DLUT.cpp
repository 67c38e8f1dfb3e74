#include "Process3DLUT.h"

#include "PixelMath.h"
#include "StageRows.h"

Process3DLUT::Process3DLUT(OFX::ImageEffect& effect, const std::vector<float3>& lut3d, int lutSize,
                           OFX::Image& dstImage, float mix, const Lut1D& lut1d, const Lut1D& lut1din)
    : OFX::ImageProcessor(effect),
      lut3d(lut3d),
      lutSize(lutSize),
      dstImage(&dstImage),
      mix(mix),
      lut1d(&lut1d),
      lut1din(&lut1din) {}

Process3DLUT::~Process3DLUT() = default;

template <typename Fn>
void Process3DLUT::forEachImageRow(const OfxRectI& window, Fn&& fn) const {
  const int count = window.x2 - window.x1;
  if (count <= 0) return;
  forEachRowUntilAbort(_effect, window.y1, window.y2, [&](int y) {
    // The host keeps the render window inside the image; a row it cannot address is skipped.
    auto* pixels = static_cast<float*>(dstImage->getPixelAddress(window.x1, y));
    if (pixels) fn(pixels, count);
  });
}

void Process3DLUT::applyInputTable(const OfxRectI& window) const {
  // Code-indexed whatever the table's own flag says.
  const float* table = lut1din->table.data();
  forEachImageRow(window, [table](float* p, int count) {
    for (int i = 0; i < count; ++i, p += 4) {
      p[0] = lookupCodeIndexedCpu(table, p[0]);
      p[1] = lookupCodeIndexedCpu(table, p[1]);
      p[2] = lookupCodeIndexedCpu(table, p[2]);
    }
  });
}

template <typename OutputLookup>
void Process3DLUT::grade(const OfxRectI& window, OutputLookup output) const {
  const float3* lut = lut3d.data();
  const int n = lutSize;
  const float amount = mix;
  const float keep = 1.0f - amount;
  forEachImageRow(window, [&](float* p, int count) {
    for (int i = 0; i < count; ++i, p += 4) {
      const float3 look = tetrahedralLookup(float3{p[0], p[1], p[2]}, lut, n);
      p[0] = output(mixCpu(p[0], look.x, keep, amount));
      p[1] = output(mixCpu(p[1], look.y, keep, amount));
      p[2] = output(mixCpu(p[2], look.z, keep, amount));
    }
  });
}

void Process3DLUT::multiThreadProcessImages(OfxRectI window) {
  if (!lut1din->bypass) applyInputTable(window);
  const float* table = lut1d->table.data();
  if (lut1d->bypass)
    grade(window, [](float v) { return v; });
  else if (lut1d->isLinRange)
    grade(window, [table](float v) { return lookupLinRangeCpu(table, v); });
  else
    grade(window, [table](float v) { return lookupCodeIndexedCpu(table, v); });
}
