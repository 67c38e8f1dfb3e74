#include "ProcessIMFilter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "FilterMath.h"
#include "FlushDenormals.h"

// What follows is compiled once for each instruction set (Highway's foreach_target).
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ProcessIMFilter.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on
#include "cpu/LaneMath-inl.h"

// The tap loops, once per target. Outputs are vectorised side by side, never the taps: each output
// sums its products from +0 (so products of -0 still give +0), tap 0 first, each product rounded
// before the add (pixelmath::filterTapCpu in every lane), exactly as one output alone would.
HWY_BEFORE_NAMESPACE();
namespace cpu::HWY_NAMESPACE {

// Vectors of outputs per block: enough independent sums to hide the latency of the adds.
constexpr size_t kColumnVectors = 4;
constexpr size_t kRowVectors = 8;

// One output alone, for the columns left over after the vector blocks.
HWY_INLINE float SumTaps(const float* HWY_RESTRICT src, size_t tapStride, const float* HWY_RESTRICT taps,
                         uint32_t kernelLen) {
  float acc = 0.0f;
  for (uint32_t k = 0; k < kernelLen; ++k) acc = pixelmath::filterTapCpu(acc, src[k * tapStride], taps[k]);
  return acc;
}

// Two output rows of V vectors at once: input row t is tap t of the first and tap t - 1 of the
// second, so every loaded vector serves both while each sum still takes its taps in order.
template <size_t V>
HWY_INLINE void ColumnsTwoRows(const float* HWY_RESTRICT src, size_t stride, const float* HWY_RESTRICT taps,
                               uint32_t kernelLen, float* HWY_RESTRICT first, float* HWY_RESTRICT second) {
  const Df d;
  const size_t lanes = hn::Lanes(d);
  Vf a[V], b[V];
  for (size_t j = 0; j < V; ++j) a[j] = b[j] = hn::Zero(d);
  for (size_t j = 0; j < V; ++j)
    a[j] = hn::Add(a[j], hn::Mul(hn::Set(d, taps[0]), hn::LoadU(d, src + j * lanes)));
  for (uint32_t t = 1; t < kernelLen; ++t) {
    const float* row = src + t * stride;
    const Vf wa = hn::Set(d, taps[t]);
    const Vf wb = hn::Set(d, taps[t - 1]);
    for (size_t j = 0; j < V; ++j) {
      const Vf x = hn::LoadU(d, row + j * lanes);
      a[j] = hn::Add(a[j], hn::Mul(wa, x));
      b[j] = hn::Add(b[j], hn::Mul(wb, x));
    }
  }
  const float* last = src + kernelLen * stride;
  for (size_t j = 0; j < V; ++j)
    b[j] = hn::Add(b[j], hn::Mul(hn::Set(d, taps[kernelLen - 1]), hn::LoadU(d, last + j * lanes)));
  for (size_t j = 0; j < V; ++j) {
    hn::StoreU(a[j], d, first + j * lanes);
    hn::StoreU(b[j], d, second + j * lanes);
  }
}

// V vectors of outputs alone: out[i] takes the taps over src[i + k x tapStride].
template <size_t V>
HWY_INLINE void TapsBlock(const float* HWY_RESTRICT src, size_t tapStride, const float* HWY_RESTRICT taps,
                          uint32_t kernelLen, float* HWY_RESTRICT out) {
  const Df d;
  const size_t lanes = hn::Lanes(d);
  Vf a[V];
  for (size_t j = 0; j < V; ++j) a[j] = hn::Zero(d);
  for (uint32_t k = 0; k < kernelLen; ++k) {
    const Vf w = hn::Set(d, taps[k]);
    for (size_t j = 0; j < V; ++j)
      a[j] = hn::Add(a[j], hn::Mul(w, hn::LoadU(d, src + k * tapStride + j * lanes)));
  }
  for (size_t j = 0; j < V; ++j) hn::StoreU(a[j], d, out + j * lanes);
}

// Columns [x, x + V lanes) of `rows` output rows; out row r takes input rows r .. r + kernelLen - 1.
template <size_t V>
HWY_INLINE void ColumnsBlock(const float* HWY_RESTRICT src, size_t stride, float* HWY_RESTRICT dst,
                             size_t dstStride, const float* HWY_RESTRICT taps, uint32_t kernelLen,
                             uint32_t rows, size_t x) {
  uint32_t r = 0;
  for (; r + 2 <= rows; r += 2)
    ColumnsTwoRows<V>(src + r * stride + x, stride, taps, kernelLen, dst + r * dstStride + x,
                      dst + (r + 1) * dstStride + x);
  if (r < rows) TapsBlock<V>(src + r * stride + x, stride, taps, kernelLen, dst + r * dstStride + x);
}

// The vertical pass over `rows` rows of `count` columns: dst row r, column i takes the taps over
// src rows r .. r + kernelLen - 1 of column i.
void SumColumns(const float* HWY_RESTRICT src, size_t stride, float* HWY_RESTRICT dst, size_t dstStride,
                const float* HWY_RESTRICT taps, uint32_t kernelLen, uint32_t rows, uint32_t count) {
  const Df d;
  const size_t lanes = hn::Lanes(d);
  size_t x = 0;
  if (kernelLen > 0) {
    for (; x + kColumnVectors * lanes <= count; x += kColumnVectors * lanes)
      ColumnsBlock<kColumnVectors>(src, stride, dst, dstStride, taps, kernelLen, rows, x);
    for (; x + lanes <= count; x += lanes)
      ColumnsBlock<1>(src, stride, dst, dstStride, taps, kernelLen, rows, x);
  }
  for (uint32_t r = 0; r < rows; ++r)
    for (size_t i = x; i < count; ++i)
      dst[r * dstStride + i] = SumTaps(src + r * stride + i, stride, taps, kernelLen);
}

// The horizontal pass over one row: dst[i] takes the taps over src[i .. i + kernelLen - 1].
void SumRow(const float* HWY_RESTRICT src, float* HWY_RESTRICT dst, const float* HWY_RESTRICT taps,
            uint32_t kernelLen, uint32_t count) {
  const Df d;
  const size_t lanes = hn::Lanes(d);
  size_t x = 0;
  if (kernelLen > 0) {
    for (; x + kRowVectors * lanes <= count; x += kRowVectors * lanes)
      TapsBlock<kRowVectors>(src + x, 1, taps, kernelLen, dst + x);
    for (; x + lanes <= count; x += lanes) TapsBlock<1>(src + x, 1, taps, kernelLen, dst + x);
  }
  for (; x < count; ++x) dst[x] = SumTaps(src + x, 1, taps, kernelLen);
}

}  // namespace cpu::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace cpu {
HWY_EXPORT(SumColumns);
HWY_EXPORT(SumRow);
}  // namespace cpu

namespace {

// Rows per chunk of a band: the vertical pass works down a chunk's rows a block of columns at a time
// while the input rows it reads stay in the core's cache, and the chunk of temp rows it writes
// stays there until the horizontal pass has read it.
constexpr uint32_t kChunkRows = 64;

// Offset of the first tap from the output pixel, as the filter has always computed it.
uint32_t halfLength(uint32_t kernelLen) {
  return static_cast<uint32_t>(static_cast<int>(std::roundf(static_cast<float>(kernelLen) * 0.5f) - 1.0f));
}

// Runs fn(y1, y2) over the rectangle's rows, kChunkRows at a time.
template <class Fn>
void forEachChunk(const OfxRectI& rect, const Fn& fn) {
  for (uint32_t y1 = static_cast<uint32_t>(rect.y1); y1 < static_cast<uint32_t>(rect.y2); y1 += kChunkRows)
    fn(y1, std::min(y1 + kChunkRows, static_cast<uint32_t>(rect.y2)));
}

uint32_t columnsOf(const OfxRectI& rect) {
  return rect.x2 > rect.x1 ? static_cast<uint32_t>(rect.x2 - rect.x1) : 0;
}

// Taps reaching left of an output pixel, and right of it; a kernel of no taps reaches nowhere.
uint32_t leftReach(uint32_t kernelLen) {
  return kernelLen > 0 ? halfLength(kernelLen) : 0;
}
uint32_t rightReach(uint32_t kernelLen) {
  return kernelLen > 0 ? kernelLen - 1 - halfLength(kernelLen) : 0;
}

// The vertical pass of one channel over rows y1 .. y2 - 1 of the rectangle's columns into dst,
// whose rows lie dstStride floats apart.
void columnsOfChannel(float* dst, size_t dstStride, const PlanarPixel& src, int c, const OfxRectI& rect,
                      uint32_t y1, uint32_t y2, const ChannelTaps& kernels) {
  const uint32_t count = columnsOf(rect);
  if (y1 >= y2 || count == 0) return;
  const uint32_t width = static_cast<uint32_t>(src.width);
  // Row y - h; the unsigned index wraps back into range since the border holds h rows.
  const uint32_t firstTap =
      src.indexOf(static_cast<uint32_t>(rect.x1), y1) - halfLength(kernels.length) * width;
  HWY_DYNAMIC_DISPATCH(cpu::SumColumns)
  (src.cpuPlane(c) + firstTap, width, dst, dstStride, kernels.taps[c], kernels.length, y2 - y1, count);
}

// The horizontal pass of one channel over a row of `count` outputs, src pointing at the first tap
// of the first output.
void rowOfChannel(const float* src, float* dst, int c, uint32_t count, const ChannelTaps& kernels) {
  const FlushDenormals flush;
  HWY_DYNAMIC_DISPATCH(cpu::SumRow)(src, dst, kernels.taps[c], kernels.length, count);
}

// A chunk of temp's rows private to the worker, so that they never travel to memory: the vertical
// pass's results for the rectangle's columns and, beside them, the columns the horizontal pass
// reads left and right of the rectangle, copied from temp (its border columns at the image edges).
class TempChunk {
 public:
  TempChunk(const OfxRectI& rect, uint32_t kernelLen)
      : left_(leftReach(kernelLen)),
        right_(rightReach(kernelLen)),
        count_(columnsOf(rect)),
        stride_(left_ + count_ + right_),
        data_(new float[size_t{kChunkRows} * stride_]) {}

  size_t stride() const { return stride_; }
  // Where the vertical pass stores row r of the chunk.
  float* rectRow(uint32_t r) const { return data_.get() + r * stride_ + left_; }
  // Row r from the first column the horizontal pass reads, taking temp's values left and right of
  // the rectangle from temp row y.
  const float* tapRow(uint32_t r, const PlanarPixel& temp, int c, uint32_t x1, uint32_t y) const {
    float* row = data_.get() + r * stride_;
    const float* outside = temp.cpuPlane(c) + temp.indexOf(x1, y);
    std::copy(outside - left_, outside, row);
    std::copy(outside + count_, outside + count_ + right_, row + left_ + count_);
    return row;
  }

 private:
  uint32_t left_, right_, count_;
  size_t stride_;
  std::unique_ptr<float[]> data_;
};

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
  const auto x1 = static_cast<uint32_t>(rect.x1);
  for (int c = 0; c < 3; ++c)
    forEachChunk(rect, [&](uint32_t y1, uint32_t y2) {
      columnsOfChannel(dst.cpuPlane(c) + src.indexOf(x1, y1), static_cast<uint32_t>(src.width), src, c, rect,
                       y1, y2, kernels);
    });
}

void convolveRows(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect,
                  const ChannelTaps& kernels) {
  convolveRowsThen(dst, src, rect, kernels, nullptr);
}

void convolveRowsThen(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect,
                      const ChannelTaps& kernels, const RowFinish& finish) {
  const uint32_t count = columnsOf(rect);
  if (count == 0) return;
  const auto x1 = static_cast<uint32_t>(rect.x1);
  for (int c = 0; c < 3; ++c)
    for (uint32_t y = static_cast<uint32_t>(rect.y1); y < static_cast<uint32_t>(rect.y2); ++y) {
      const uint32_t start = src.indexOf(x1, y);
      rowOfChannel(src.cpuPlane(c) + start - leftReach(kernels.length), dst.cpuPlane(c) + start, c, count,
                   kernels);
      if (finish) finish(c, start, count);
    }
}

void filterBandThen(const PlanarPixel& output, const PlanarPixel& temp, const PlanarPixel& input,
                    const OfxRectI& rect, const ChannelTaps& kernels, const RowFinish& finish) {
  const uint32_t count = columnsOf(rect);
  if (count == 0) return;
  const auto x1 = static_cast<uint32_t>(rect.x1);
  const TempChunk chunk(rect, kernels.length);
  for (int c = 0; c < 3; ++c)
    forEachChunk(rect, [&](uint32_t y1, uint32_t y2) {
      {
        const FlushDenormals flush;
        columnsOfChannel(chunk.rectRow(0), chunk.stride(), input, c, rect, y1, y2, kernels);
      }
      for (uint32_t y = y1; y < y2; ++y) {
        const uint32_t start = input.indexOf(x1, y);
        rowOfChannel(chunk.tapRow(y - y1, temp, c, x1, y), output.cpuPlane(c) + start, c, count, kernels);
        if (finish) finish(c, start, count);
      }
    });
}

void filterBand(const PlanarPixel& output, const PlanarPixel& temp, const PlanarPixel& input,
                const OfxRectI& rect, const ChannelTaps& kernels) {
  filterBandThen(output, temp, input, rect, kernels, nullptr);
}

#endif  // HWY_ONCE
