// The separable filter shared by the detail, halation and grain stages. On the CPU a stage runs
// the vertical pass into a temporary buffer and the horizontal pass from it, each over its own
// band of rows; taps reaching past the image read the border, never a clamped index.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "PlanarPixel.h"

// Taps for R, G and B; kernel lengths are odd and the filter is centred on the middle tap.
using ChannelKernels = std::array<std::vector<float>, 3>;

// A view of per-channel taps, `length` of them in each channel.
struct ChannelTaps {
  const float* taps[3];
  uint32_t length;
};

// A view of the first `length` taps of each channel.
ChannelTaps tapsOf(const ChannelKernels& kernels, uint32_t length);

// A stage's own copy of the taps it was given.
class OwnedTaps {
 public:
  explicit OwnedTaps(const ChannelTaps& view);
  ChannelTaps view() const { return tapsOf(taps_, length_); }

 private:
  ChannelKernels taps_;
  uint32_t length_;
};

// dst(x, y) = sum over k of K[k] x src(x, y - h + k), h = (length - 1) / 2, over the
// rectangle of every plane. Both buffers are addressed with src's layout; src's border must hold
// at least h rows, and src must not be written while any band may still read it.
void convolveColumns(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect,
                     const ChannelTaps& kernels);

// dst(x, y) = sum over k of src(x - h + k, y) x K[k], over the rectangle of every plane; taps
// left and right of the image read src's border columns.
void convolveRows(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect,
                  const ChannelTaps& kernels);

// What a stage does with a row once the horizontal pass has stored it: (channel, element index of
// the row's first pixel, its pixel count). It runs in the thread's own floating-point mode, outside
// the flushing of subnormals around the tap loops, while the row is still in cache.
using RowFinish = std::function<void(int channel, uint32_t start, uint32_t count)>;

// convolveRows, each row of each plane handed to finish (when set) once stored.
void convolveRowsThen(const PlanarPixel& dst, const PlanarPixel& src, const OfxRectI& rect,
                      const ChannelTaps& kernels, const RowFinish& finish);

// Both passes over one band, input along the columns and the result along the rows into output, a
// few rows at a time in a private copy of temp's rows that stays in the core's cache: temp itself
// is only read where the horizontal pass reaches past the band's columns (its border columns at the
// image edges), never written. Each output row is handed to finish (when set) once stored. Safe
// only when nothing writes input while the stage runs.
void filterBandThen(const PlanarPixel& output, const PlanarPixel& temp, const PlanarPixel& input,
                    const OfxRectI& rect, const ChannelTaps& kernels, const RowFinish& finish);
void filterBand(const PlanarPixel& output, const PlanarPixel& temp, const PlanarPixel& input,
                const OfxRectI& rect, const ChannelTaps& kernels);
