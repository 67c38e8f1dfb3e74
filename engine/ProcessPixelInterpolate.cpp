#include "ProcessPixelInterpolate.h"

#include <cmath>
#include <vector>

#include "GateWeave.h"
#include "PixelMath.h"

namespace {

constexpr int kTaps = 2 * kLanczosRadius + 1;

// The seven taps of one axis at sample position s: their Lanczos weights and their element
// offsets, clamped to the padded plane so that taps beyond the image read its border.
struct AxisTaps {
  float weight[kTaps];
  uint32_t offset[kTaps];
};

AxisTaps axisTaps(float s, int32_t limit, uint32_t stride) {
  AxisTaps taps;
  const int first = static_cast<int>(std::floor(s)) - kLanczosRadius;
  for (int k = 0; k < kTaps; ++k) {
    const int i = first + k;
    taps.weight[k] = lanczosWeight(s - static_cast<float>(i));
    const int clamped = i < 0 ? 0 : (i > limit - 1 ? limit - 1 : i);
    taps.offset[k] = static_cast<uint32_t>(clamped) * stride;
  }
  return taps;
}

// Padded-plane coordinate of the sample for window coordinate p: the offset from the image
// centre shrunk by the magnification, moved to the weave centre. Evaluated in double, rounded
// once.
float samplePosition(int p, float extent, float zoom, int32_t border, float centre) {
  const double offset = static_cast<double>(p) - static_cast<double>(extent) * 0.5;
  return static_cast<float>(offset / static_cast<double>(zoom) + static_cast<double>(border) +
                            static_cast<double>(centre));
}

// Rows outer, columns inner; each tap weighs the horizontal weight by the vertical one, and the
// weight total normalises the sum. The weights and their total are the same for the three planes,
// so one pass over the taps serves all of them, each plane's sum still formed in tap order.
void resamplePixel(const float* const planes[3], const AxisTaps& columns, const AxisTaps& rows,
                   float out[3]) {
  float sum[3] = {0.0f, 0.0f, 0.0f};
  float total = 0.0f;
  for (int j = 0; j < kTaps; ++j) {
    for (int i = 0; i < kTaps; ++i) {
      const float w = columns.weight[i] * rows.weight[j];
      const uint32_t offset = rows.offset[j] + columns.offset[i];
      for (int c = 0; c < 3; ++c) sum[c] += w * planes[c][offset];
      total += w;
    }
  }
  for (int c = 0; c < 3; ++c) out[c] = sum[c] / total;
}

}  // namespace

ProcessPixelInterpolate::ProcessPixelInterpolate(OFX::ImageEffect& effect, const PlanarPixel& src,
                                                 const PlanarPixel& dst, uint64_t frameIdx, float weave,
                                                 float amplitudeX, float amplitudeY,
                                                 const OfxRectI& srcBounds)
    : OFX::ImageProcessor(effect),
      src(src),
      dst(dst),
      frameIdx(frameIdx),
      weave(weave),
      amplitudeX(amplitudeX),
      amplitudeY(amplitudeY),
      srcBounds(srcBounds) {}

ProcessPixelInterpolate::~ProcessPixelInterpolate() = default;

void ProcessPixelInterpolate::multiThreadProcessImages(OfxRectI window) {
  if (window.x1 >= window.x2 || window.y1 >= window.y2) return;
  const float w = static_cast<float>(src.width - 2 * src.border);
  const float h = static_cast<float>(src.height - 2 * src.border);
  const WeaveGeometry g = cpuWeaveGeometry(frameIdx, weave, amplitudeX, amplitudeY, w, h);

  // A sample's column depends only on x and its row only on y: their taps are shared.
  std::vector<AxisTaps> columns;
  columns.reserve(static_cast<size_t>(window.x2 - window.x1));
  for (int x = window.x1; x < window.x2; ++x)
    columns.push_back(axisTaps(samplePosition(x, w, g.zoom, src.border, g.xCenter), src.width, 1));
  std::vector<AxisTaps> rows;
  rows.reserve(static_cast<size_t>(window.y2 - window.y1));
  for (int y = window.y1; y < window.y2; ++y)
    rows.push_back(axisTaps(samplePosition(y, h, g.zoom, src.border, g.yCenter), src.height,
                            static_cast<uint32_t>(src.width)));

  // Positions follow the window coordinates while stores are relative to the Source bounds;
  // both agree for the full-frame images the render works on.
  const OfxRectI rect = bufferRect(window, srcBounds);
  const float* const planes[3] = {src.cpuPlane(0), src.cpuPlane(1), src.cpuPlane(2)};
  for (int y = rect.y1; y < rect.y2; ++y) {
    const AxisTaps& rowTaps = rows[static_cast<size_t>(y - rect.y1)];
    const uint32_t start = dst.indexOf(static_cast<uint32_t>(rect.x1), static_cast<uint32_t>(y));
    for (size_t x = 0; x < columns.size(); ++x) {
      float out[3];
      resamplePixel(planes, columns[x], rowTaps, out);
      for (int c = 0; c < 3; ++c) dst.cpuPlane(c)[start + x] = out[c];
    }
  }
}
