// Plain single-threaded statements of the engine's per-pixel and filter formulas, written out
// term by term in the stated order so that the stages can be compared bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "PlanarTesting.h"

using Taps = std::array<std::vector<float>, 3>;

// Code-indexed: entry at the truncation of v x 65535, clamped above first (NaN: last entry).
float codeIndexedReference(const std::vector<float>& table, float v);
// Lin-range: position v x 262143 / 469, clamped above first, interpolated with the next entry.
float linRangeReference(const std::vector<float>& table, float v);

// dst(x, y) = sum of K[k] x src(x, y - h + k) over the rectangle; dst elsewhere unchanged.
void columnsReference(Planes& dst, const Planes& src, const OfxRectI& rect, const Taps& taps,
                      uint32_t kernelLen);
// dst(x, y) = sum of src(x - h + k, y) x K[k] over the rectangle; dst elsewhere unchanged.
void rowsReference(Planes& dst, const Planes& src, const OfxRectI& rect, const Taps& taps,
                   uint32_t kernelLen);
// The border of every plane from its nearest image pixel.
void extendEdgesReference(Planes& planes);
// Left and right border columns of the image rows from the source's edge pixels.
void borderColumnsReference(Planes& dst, const Planes& src);

// Normalised, slightly asymmetric taps, different per channel.
Taps makeTaps(uint32_t kernelLen);
// A smooth increasing table of `entries` values.
std::vector<float> makeTable(size_t entries, float scale);
