#include "Process3DLUT.h"

#include "DetailMath.h"
#include "LutLookup.h"
#include "PrintLookMath.h"
#include "StageRows.h"

using namespace pixelmath;

namespace {

size_t tableFloats(int lutSize) {
  const size_t n = static_cast<size_t>(lutSize > 0 ? lutSize : 0);
  return n * n * n * 3;
}

}  // namespace

Process3DLUT::Process3DLUT(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect),
      values_(values),
      lut3d_(values.lut3d, values.lut3d + tableFloats(values.lutSize)) {}

Process3DLUT::~Process3DLUT() = default;

template <typename Fn>
void Process3DLUT::forEachImageRow(const OfxRectI& window, Fn&& fn) const {
  const int count = window.x2 - window.x1;
  if (count <= 0) return;
  forEachRowUntilAbort(*this, window.y1, window.y2, [&](int y) {
    // The host keeps the render window inside the image; a row it cannot address is skipped.
    auto* pixels = static_cast<float*>(values_.dstImage->getPixelAddress(window.x1, y));
    if (pixels) fn(pixels, count);
  });
}

void Process3DLUT::applyInputTable(const OfxRectI& window) const {
  // Code-indexed whatever the table's own flag says.
  const float* table = values_.lut1din->table.data();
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
  const float* lut = lut3d_.data();
  const int n = values_.lutSize;
  const float amount = values_.mix;
  const float keep = 1.0f - amount;
  forEachImageRow(window, [&](float* p, int count) {
    for (int i = 0; i < count; ++i, p += 4) {
      const float3 look = tetrahedralLookup(float3{p[0], p[1], p[2]}, lut, n);
      p[0] = output(blendMix(p[0], look.x, keep, amount));
      p[1] = output(blendMix(p[1], look.y, keep, amount));
      p[2] = output(blendMix(p[2], look.z, keep, amount));
    }
  });
}

void Process3DLUT::multiThreadProcessImages(OfxRectI window) {
  const Lut1D& input = *values_.lut1din;
  const Lut1D& output = *values_.lut1d;
  if (!input.bypass) applyInputTable(window);
  const float* table = output.table.data();
  if (output.bypass)
    grade(window, [](float v) { return v; });
  else if (output.isLinRange)
    grade(window, [table](float v) { return lookupLinRangeCpu(table, v); });
  else
    grade(window, [table](float v) { return lookupCodeIndexedCpu(table, v); });
}
