/*
 * Computes table lookups and separable filter passes in plain loops, one float operation at a
 * time, for results that are compared bit for bit. A full filter extends the source's edges, fills
 * the intermediate's border columns, runs the column pass into the intermediate and then the row
 * pass out of it. The passes read beyond the rectangle by half a kernel, so the borders must be
 * filled first. Taps and tables for the tests are generated here too.
 */
#include "EngineReference.h"

#include <algorithm>
#include <cmath>

namespace {
int halfOf(uint32_t kernelLen) {
  return (static_cast<int>(kernelLen) - 1) / 2;
}
}  // namespace

// The table needs at least 68812 entries. For example, v = 0.5 gives 32767.5 and reads entry
// 32767.
float codeIndexedReference(const std::vector<float>& table, float v) {
  float p = v * 65535.0f;
  p = p < 68811.0f ? p : 68811.0f;
  p = p > 0.0f ? p : 0.0f;
  return table[static_cast<size_t>(p)];
}

float linRangeReference(const std::vector<float>& table, float v) {
  float p = v * 262143.0f;
  p = p / 469.0f;
  // Stopping at 262142 keeps j + 1 inside a table of 262144 entries. For example, v = 1 gives
  // about 558.94, a blend of entries 558 and 559 that leans to the latter.
  p = p < 262142.0f ? p : 262142.0f;
  p = p > 0.0f ? p : 0.0f;
  const float f = p - std::floor(p);
  const size_t j = static_cast<size_t>(p);
  const float upper = f * table[j + 1];
  const float lower = (1.0f - f) * table[j];
  return upper + lower;
}

// dst and src must be different planes, since later rows still read source rows that earlier ones
// would have overwritten.
void columnsReference(Planes& dst, const Planes& src, const OfxRectI& rect, const Taps& taps,
                      uint32_t kernelLen) {
  const int h = halfOf(kernelLen);
  for (int c = 0; c < 3; ++c)
    for (int x = rect.x1; x < rect.x2; ++x)
      for (int y = rect.y1; y < rect.y2; ++y) {
        float sum = 0.0f;
        for (uint32_t k = 0; k < kernelLen; ++k) {
          const float product = taps[c][k] * src.at(c, x, y - h + static_cast<int>(k));
          sum = sum + product;
        }
        dst.at(c, x, y) = sum;
      }
}

void rowsReference(Planes& dst, const Planes& src, const OfxRectI& rect, const Taps& taps,
                   uint32_t kernelLen) {
  const int h = halfOf(kernelLen);
  for (int c = 0; c < 3; ++c)
    for (int y = rect.y1; y < rect.y2; ++y)
      for (int x = rect.x1; x < rect.x2; ++x) {
        float sum = 0.0f;
        for (uint32_t k = 0; k < kernelLen; ++k) {
          const float product = src.at(c, x - h + static_cast<int>(k), y) * taps[c][k];
          sum = sum + product;
        }
        dst.at(c, x, y) = sum;
      }
}

// Coordinates inside the image clamp to themselves, so only the border changes; its corners take
// the corner pixels.
void extendEdgesReference(Planes& planes) {
  const Planes before = planes;
  const int w = planes.imageWidth();
  const int h = planes.imageHeight();
  const int b = planes.border;
  for (int c = 0; c < 3; ++c)
    for (int y = -b; y < h + b; ++y)
      for (int x = -b; x < w + b; ++x)
        planes.at(c, x, y) = before.at(c, std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
}

// Only the image rows are filled, which is enough for a row pass that stays within them.
void borderColumnsReference(Planes& dst, const Planes& src) {
  const int w = dst.imageWidth();
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < dst.imageHeight(); ++y)
      for (int b = 1; b <= dst.border; ++b) {
        dst.at(c, -b, y) = src.at(c, 0, y);
        dst.at(c, w - 1 + b, y) = src.at(c, w - 1, y);
      }
}

Taps makeTaps(uint32_t kernelLen) {
  Taps taps;
  for (int c = 0; c < 3; ++c) {
    float total = 0.0f;
    for (uint32_t k = 0; k < kernelLen; ++k) {
      // For 13 taps the peak lies at 5.85, not at the centre tap 6, so a mirrored kernel gives
      // other results.
      const float d = static_cast<float>(k) - static_cast<float>(kernelLen) * 0.45f;
      taps[c].push_back(
          std::exp(-d * d / (2.0f + static_cast<float>(c) + 0.1f * static_cast<float>(kernelLen))));
      total += taps[c].back();
    }
    for (float& t : taps[c]) t /= total;
  }
  return taps;
}

std::vector<float> makeTable(size_t entries, float scale) {
  std::vector<float> table(entries);
  for (size_t i = 0; i < entries; ++i) {
    // Needs at least two entries, as a single one would divide zero by zero.
    const float t = static_cast<float>(i) / static_cast<float>(entries - 1);
    table[i] = scale * t * (1.5f - 0.5f * t) + 0.01f * std::sin(37.0f * t);
  }
  return table;
}
