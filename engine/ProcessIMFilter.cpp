#include "ProcessIMFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "FilterMath.h"
#include "FlushDenormals.h"

namespace {

// Columns per strip of the vertical pass: the source rows one strip reads for a band stay in the
// core's cache while the band's output rows are formed.
constexpr uint32_t kColumnStrip = 512;
// Outputs summed side by side in registers, in groups of four: every tap is added to all of
// them before the next tap.
constexpr uint32_t kLanes = 16;
using Float4 = float __attribute__((vector_size(16)));

Float4 load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Offset of the first tap from the output pixel, as the filter has always computed it.
uint32_t halfLength(uint32_t kernelLen) {
  return static_cast<uint32_t>(static_cast<int>(std::roundf(static_cast<float>(kernelLen) * 0.5f) - 1.0f));
}

// out[i] = sum over k of taps[k] x src[k x tapStride + i] for i < count. Each sum starts from +0
// (so products of -0 still give +0) and adds tap 0 first, each product rounded before the add
// (filterTapCpu; the lanes compute the same); the outputs are only grouped in lanes, never the taps.
void sumTaps(float* out, const float* src, size_t tapStride, const float* taps, uint32_t kernelLen,
             uint32_t count) {
  uint32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    Float4 acc[kLanes / 4] = {};
    for (uint32_t k = 0; k < kernelLen; ++k) {
      const float* s = src + k * tapStride + i;
      const Float4 weight = {taps[k], taps[k], taps[k], taps[k]};
      for (uint32_t l = 0; l < kLanes / 4; ++l) acc[l] += weight * load4(s + 4 * l);
    }
    std::memcpy(out + i, acc, sizeof acc);
  }
  for (; i < count; ++i) {
    float acc = 0.0f;
    for (uint32_t k = 0; k < kernelLen; ++k)
      acc = pixelmath::filterTapCpu(acc, src[k * tapStride + i], taps[k]);
    out[i] = acc;
  }
}

}  // namespace

ChannelTaps tapsOf(const ChannelKernels& kernels, uint32_t length) {
  return {{kernels[0].data(), kernels[1].data(), kernels[2].data()}, length};
}

OwnedTaps::OwnedTaps(const ChannelTaps& view) : length_(view.length) {
  for (int c = 0; c < 3; ++c) taps_[c].assign(view.taps[c], view.taps[c] + view.length);
}

void convolveColumns(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect,
                     const ChannelTaps& kernels) {
  const FlushDenormals flush;
  const uint32_t kernelLen = kernels.length;
  const uint32_t h = halfLength(kernelLen);
  const uint32_t width = static_cast<uint32_t>(src.width);
  const uint32_t x1 = static_cast<uint32_t>(rect.x1);
  const uint32_t x2 = static_cast<uint32_t>(rect.x2);
  for (int c = 0; c < 3; ++c) {
    for (uint32_t xs = x1; xs < x2; xs += kColumnStrip) {
      const uint32_t count = std::min(kColumnStrip, x2 - xs);
      for (uint32_t y = static_cast<uint32_t>(rect.y1); y < static_cast<uint32_t>(rect.y2); ++y) {
        const uint32_t start = src.indexOf(xs, y);
        // Row y - h; the unsigned index wraps back into range since the border holds h rows.
        const uint32_t firstTap = start - h * width;
        sumTaps(dst.cpuPlane(c) + start, src.cpuPlane(c) + firstTap, width, kernels.taps[c], kernelLen,
                count);
      }
    }
  }
}

void convolveRows(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect,
                  const ChannelTaps& kernels) {
  const FlushDenormals flush;
  const uint32_t kernelLen = kernels.length;
  const uint32_t h = halfLength(kernelLen);
  const uint32_t x1 = static_cast<uint32_t>(rect.x1);
  const uint32_t x2 = static_cast<uint32_t>(rect.x2);
  const uint32_t count = x2 > x1 ? x2 - x1 : 0;
  for (int c = 0; c < 3; ++c) {
    for (uint32_t y = static_cast<uint32_t>(rect.y1); y < static_cast<uint32_t>(rect.y2); ++y) {
      const uint32_t start = src.indexOf(x1, y);
      const uint32_t firstTap = start - h;
      sumTaps(dst.cpuPlane(c) + start, src.cpuPlane(c) + firstTap, 1, kernels.taps[c], kernelLen, count);
    }
  }
}

void filterBand(const PlanarPixel& output, const PlanarPixel& temp, const PlanarPixel& input,
                const OfxRectI& rect, const ChannelTaps& kernels) {
  convolveColumns(temp, input, rect, kernels);
  convolveRows(output, temp, rect, kernels);
}
