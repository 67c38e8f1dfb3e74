// The row kernels the stages share, vectorised per instruction set (the tests run on each), against
// the per-pixel functions they stand for: every row length up to a few vectors, so that every
// tail is taken, with the values where the rules' clamps and NaN handling decide.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "EngineReference.h"
#include "LutLookup.h"
#include "PlanarTesting.h"
#include "cpu/Interleave.h"
#include "cpu/RowLookups.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kLongestRow = 70;

// The rules' edge values and their neighbours, then values spread over both tables' ranges.
std::vector<float> probeValues() {
  const float codeTop = pixelmath::kLUTLogSamplePoints / pixelmath::kLUTCodeScale;
  const float linTop =
      pixelmath::kLUT_SCALE * (pixelmath::kLUT18bSamplePoints - 1.0f) / pixelmath::kLUT18bSamplePoints;
  std::vector<float> values = {
      kNaN,  -kNaN, kInf,          -kInf,         0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
      -1.0f, 1.0f,  3.4028235e38f, -3.4028235e38f};
  for (float edge : {codeTop, linTop, 1.0f / pixelmath::kLUTCodeScale, pixelmath::kLUT_SCALE}) {
    values.push_back(edge);
    values.push_back(std::nextafter(edge, -kInf));
    values.push_back(std::nextafter(edge, kInf));
  }
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> code(-0.1f, 1.2f);
  std::uniform_real_distribution<float> linear(-1.0f, 500.0f);
  while (values.size() < kLongestRow) {
    values.push_back(code(rng));
    values.push_back(linear(rng));
  }
  return values;
}

using RowLookup = void (*)(const float*, float*, uint32_t, const float*);
using Lookup = float (*)(const float*, float);

void expectRowsMatch(RowLookup row, Lookup pixel, const std::vector<float>& table) {
  const std::vector<float> values = probeValues();
  for (uint32_t count = 0; count <= kLongestRow; ++count) {
    std::vector<float> out(count + 1, 7.0f);
    row(values.data(), out.data(), count, table.data());
    for (uint32_t i = 0; i < count; ++i)
      ASSERT_EQ(bitsOf(out[i]), bitsOf(pixel(table.data(), values[i])))
          << "value " << values[i] << " at " << i << " of a row of " << count;
    EXPECT_EQ(out[count], 7.0f) << "a row of " << count << " wrote past its end";
  }
}

TEST(RowKernels, CodeIndexedRowIsTheLookupOfEachValue) {
  expectRowsMatch(cpu::lookupCodeIndexedRow, pixelmath::lookupCodeIndexedCpu,
                  makeTable(pixelmath::kCodeIndexedEntries, 3.0f));
}

TEST(RowKernels, LinRangeRowIsTheLookupOfEachValue) {
  expectRowsMatch(cpu::lookupLinRangeRow, pixelmath::lookupLinRangeCpu,
                  makeTable(pixelmath::kLinRangeEntries, 1.5f));
}

// Values pass bit for bit, signalling NaN included, and alpha comes from its own image.
TEST(RowKernels, SplitAndJoinMoveEveryBitOfEveryComponent) {
  const float signalling = pixelmath::bitsFloat(0x7F800001u);
  for (uint32_t count = 0; count <= kLongestRow; ++count) {
    std::vector<float> rgba(4 * count), alpha(4 * count), r(count), g(count), b(count),
        joined(4 * count + 4, 5.0f);
    for (uint32_t i = 0; i < 4 * count; ++i) {
      rgba[i] = i % 7 == 3 ? signalling : static_cast<float>(i) - 0.5f;
      alpha[i] = -static_cast<float>(i);
    }
    cpu::splitRgba(rgba.data(), r.data(), g.data(), b.data(), count);
    cpu::joinRgba(r.data(), g.data(), b.data(), alpha.data(), joined.data(), count);
    for (uint32_t i = 0; i < count; ++i) {
      ASSERT_EQ(bitsOf(r[i]), bitsOf(rgba[4 * i])) << i;
      ASSERT_EQ(bitsOf(g[i]), bitsOf(rgba[4 * i + 1])) << i;
      ASSERT_EQ(bitsOf(b[i]), bitsOf(rgba[4 * i + 2])) << i;
      for (int c = 0; c < 3; ++c) ASSERT_EQ(bitsOf(joined[4 * i + c]), bitsOf(rgba[4 * i + c])) << i;
      ASSERT_EQ(bitsOf(joined[4 * i + 3]), bitsOf(alpha[4 * i + 3])) << i;
    }
    EXPECT_EQ(joined[4 * count], 5.0f) << "a row of " << count << " wrote past its end";
  }
}

}  // namespace
