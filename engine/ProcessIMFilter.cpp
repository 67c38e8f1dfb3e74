#include "ProcessIMFilter.h"

#include <algorithm>
#include <cmath>

namespace {

// Columns per strip of the vertical pass: the source rows one strip reads for a band stay in the
// core's cache while the band's output rows are formed.
constexpr uint32_t kColumnStrip = 512;

// Offset of the first tap from the output pixel, as the filter has always computed it.
uint32_t halfLength(uint32_t kernelLen) {
  return static_cast<uint32_t>(static_cast<int>(std::roundf(static_cast<float>(kernelLen) * 0.5f) - 1.0f));
}

// acc[i] += weight x src[i]: the product is rounded before the sum, and each call adds one tap,
// so every output keeps the tap order whatever the vectorisation.
void accumulateTap(float* acc, const float* src, float weight, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) acc[i] += weight * src[i];
}

// Each output starts from +0, so an all-negative-zero sum still gives +0.
void clearRow(float* row, uint32_t count) { std::fill_n(row, count, 0.0f); }

}  // namespace

void convolveColumns(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect,
                     const ChannelKernels& kernels, uint32_t kernelLen) {
  const uint32_t h = halfLength(kernelLen);
  const uint32_t width = static_cast<uint32_t>(src.width);
  const uint32_t x1 = static_cast<uint32_t>(rect.x1);
  const uint32_t x2 = static_cast<uint32_t>(rect.x2);
  for (int c = 0; c < 3; ++c) {
    const float* taps = kernels[c].data();
    const float* in = src.cpuPlane(c);
    float* out = dst.cpuPlane(c);
    for (uint32_t xs = x1; xs < x2; xs += kColumnStrip) {
      const uint32_t count = std::min(kColumnStrip, x2 - xs);
      for (uint32_t y = static_cast<uint32_t>(rect.y1); y < static_cast<uint32_t>(rect.y2); ++y) {
        const uint32_t start = src.indexOf(xs, y);
        float* acc = out + start;
        clearRow(acc, count);
        // Row y - h + k; the unsigned index wraps back into range since the border holds h rows.
        for (uint32_t k = 0; k < kernelLen; ++k) {
          const uint32_t tapStart = start + (k - h) * width;
          accumulateTap(acc, in + tapStart, taps[k], count);
        }
      }
    }
  }
}

void convolveRows(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect,
                  const ChannelKernels& kernels, uint32_t kernelLen) {
  const uint32_t h = halfLength(kernelLen);
  const uint32_t x1 = static_cast<uint32_t>(rect.x1);
  const uint32_t x2 = static_cast<uint32_t>(rect.x2);
  const uint32_t count = x2 > x1 ? x2 - x1 : 0;
  for (int c = 0; c < 3; ++c) {
    const float* taps = kernels[c].data();
    const float* in = src.cpuPlane(c);
    float* out = dst.cpuPlane(c);
    for (uint32_t y = static_cast<uint32_t>(rect.y1); y < static_cast<uint32_t>(rect.y2); ++y) {
      const uint32_t start = src.indexOf(x1, y);
      float* acc = out + start;
      clearRow(acc, count);
      for (uint32_t k = 0; k < kernelLen; ++k) {
        const uint32_t tapStart = start + k - h;
        accumulateTap(acc, in + tapStart, taps[k], count);
      }
    }
  }
}

void filterBand(const PlanarPixel& output, const PlanarPixel& temp, const PlanarPixel& input,
                const OfxRectI& rect, const ChannelKernels& kernels, uint32_t kernelLen) {
  convolveColumns(temp, input, rect, kernels, kernelLen);
  convolveRows(output, temp, rect, kernels, kernelLen);
}
