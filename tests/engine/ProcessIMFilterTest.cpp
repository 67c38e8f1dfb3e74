#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "EngineReference.h"
#include "FilterMath.h"
#include "InProcessHost.h"
#include "OpenClStages.h"
#include "OpenClTesting.h"
#include "ProcessIMFilter.h"

namespace {

struct FilterCase {
  const char* name;
  int width;
  int height;
  int border;
  uint32_t kernelLen;
  OfxRectI rect;
};

std::ostream& operator<<(std::ostream& os, const FilterCase& c) {
  return os << c.name;
}

const FilterCase kFilterCases[] = {
    {"WholeImage", 23, 17, 5, 11, {0, 0, 23, 17}}, {"Band", 23, 17, 5, 11, {0, 6, 23, 10}},
    {"Rectangle", 30, 12, 7, 15, {3, 2, 29, 11}},  {"WiderThanAStrip", 1100, 3, 2, 5, {0, 0, 1100, 3}},
    {"OnePixel", 1, 1, 3, 7, {0, 0, 1, 1}},        {"SingleTap", 9, 6, 0, 1, {0, 0, 9, 6}},
    {"NoTaps", 9, 6, 1, 0, {1, 1, 8, 5}},
};

using Pass = void (*)(const PlanarPixel&, const PlanarPixel&, const OfxRectI&, const ChannelTaps&);
using ReferencePass = void (*)(Planes&, const Planes&, const OfxRectI&, const Taps&, uint32_t);

class SeparableFilterTest : public ::testing::TestWithParam<FilterCase> {
 protected:
  // Runs one pass from random source planes into stale destination planes and compares both
  // buffers, borders included, with the reference pass.
  void expectPassMatches(Pass pass, ReferencePass reference) {
    const FilterCase& fc = GetParam();
    const Taps taps = makeTaps(fc.kernelLen);
    Planes src(fc.width, fc.height, fc.border);
    Planes dst(fc.width, fc.height, fc.border);
    src.fillRandom(1, -1.0f, 3.0f);
    dst.fillRandom(2, -1.0f, 1.0f);
    auto srcBuffer = PlanarPixelCPU::create(host.effect(), fc.width, fc.height, fc.border);
    auto dstBuffer = PlanarPixelCPU::create(host.effect(), fc.width, fc.height, fc.border);
    src.storeInto(*srcBuffer);
    dst.storeInto(*dstBuffer);

    pass(*dstBuffer, *srcBuffer, fc.rect, tapsOf(taps, fc.kernelLen));

    reference(dst, src, fc.rect, taps, fc.kernelLen);
    EXPECT_TRUE(sameBits(dst, *dstBuffer));
    EXPECT_TRUE(sameBits(src, *srcBuffer));
  }

  InProcessHost host;
};

TEST_P(SeparableFilterTest, ColumnsPassSumsTapsInOrderOverTheRectangleOnly) {
  expectPassMatches(convolveColumns, columnsReference);
}

TEST_P(SeparableFilterTest, RowsPassSumsTapsInOrderOverTheRectangleOnly) {
  expectPassMatches(convolveRows, rowsReference);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeparableFilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SeparableFilterSpecialTest : public ::testing::Test {
 protected:
  InProcessHost host;
};

// The narrow Gaussians of the detail blur end in taps below the normal float range; the passes
// flush those products for speed, which must leave every result of normal size exact.
TEST_F(SeparableFilterSpecialTest, SubnormalTapsLeaveNormalResultsExact) {
  Taps taps = makeTaps(9);
  for (auto& channel : taps) {
    channel.front() = 1e-40f;
    channel[1] = 2e-44f;
    channel.back() = 3e-39f;
  }
  const OfxRectI rect{0, 0, 40, 12};
  const std::pair<Pass, ReferencePass> passes[] = {{convolveColumns, columnsReference},
                                                   {convolveRows, rowsReference}};
  for (const auto& [pass, reference] : passes) {
    Planes src(40, 12, 4), dst(40, 12, 4);
    src.fillRandom(3, 0.001f, 2.0f);
    auto srcBuffer = PlanarPixelCPU::create(host.effect(), 40, 12, 4);
    auto dstBuffer = PlanarPixelCPU::create(host.effect(), 40, 12, 4);
    src.storeInto(*srcBuffer);
    dst.storeInto(*dstBuffer);
    pass(*dstBuffer, *srcBuffer, rect, tapsOf(taps, 9));
    reference(dst, src, rect, taps, 9);
    EXPECT_TRUE(sameBits(dst, *dstBuffer));
  }
}

TEST_F(SeparableFilterSpecialTest, SingleTapScalesEveryPixel) {
  auto src = PlanarPixelCPU::create(host.effect(), 5, 4, 0);
  auto tmp = PlanarPixelCPU::create(host.effect(), 5, 4, 0);
  auto dst = PlanarPixelCPU::create(host.effect(), 5, 4, 0);
  Planes in(5, 4, 0);
  in.fillRandom(9, -4.0f, 4.0f);
  in.storeInto(*src);
  const Taps taps{{{0.75f}, {-2.0f}, {1.0f}}};

  filterBand(*dst, *tmp, *src, {0, 0, 5, 4}, tapsOf(taps, 1));

  Planes expected = in;
  for (int c = 0; c < 3; ++c)
    for (float& v : expected.data[c]) v = (taps[c][0] * v) * taps[c][0];
  EXPECT_TRUE(sameBits(expected, *dst));
}

// Products of zero samples and negative taps are -0; the sum starts at +0 and so stays +0.
TEST_F(SeparableFilterSpecialTest, ZeroImageWithNegativeTapsGivesPositiveZero) {
  auto src = PlanarPixelCPU::create(host.effect(), 4, 3, 1);
  auto dst = PlanarPixelCPU::create(host.effect(), 4, 3, 1);
  Planes zero(4, 3, 1);
  zero.storeInto(*src);
  zero.storeInto(*dst);
  const Taps taps{{{-0.25f, -0.5f, -0.25f}, {-1.0f, 0.0f, -1.0f}, {-0.5f, -0.5f, -0.5f}}};

  convolveColumns(*dst, *src, {0, 0, 4, 3}, tapsOf(taps, 3));
  EXPECT_TRUE(sameBits(zero, *dst));
  convolveRows(*dst, *src, {0, 0, 4, 3}, tapsOf(taps, 3));
  EXPECT_TRUE(sameBits(zero, *dst));
}

}  // namespace

namespace {

using FilterOpenClParam = std::tuple<OddSize, int>;

class SeparableFilterOpenCLTest : public ::testing::TestWithParam<FilterOpenClParam> {
 protected:
  OpenClQueue queue;
};

// The kernel computes exactly its C++ model (clamped taps, fused products), so every difference
// from the CPU is one the model states: rounding everywhere, and in the columns within half a
// kernel of the left and right edges, where the GPU clamps to the filtered edge column and the
// CPU reads the unfiltered border. In place (the grain filter's use) changes nothing.
TEST_P(SeparableFilterOpenCLTest, KernelIsItsModelAndMatchesTheCpuAwayFromTheSideEdges) {
  REQUIRE_OPENCL(queue);
  const auto [size, kernelLen] = GetParam();
  const Taps taps = makeTaps(static_cast<uint32_t>(kernelLen));
  const int half = (kernelLen - 1) / 2;
  Planes in(size.width, size.height, half);
  in.fillRandom(5, -1.0f, 3.0f);
  extendEdgesReference(in);
  const Planes stale(size.width, size.height, 0);
  DevicePlanes src(queue, in), tmp(queue, stale), dst(queue, stale);
  const float* kernels[3] = {taps[0].data(), taps[1].data(), taps[2].data()};

  runProcessIMFilterOpenCl(queue.queue(), src.view(), tmp.view(), dst.view(), kernels, kernelLen);
  const Planes gpu = dst.read();
  EXPECT_TRUE(sameBits(gpuFilterModel(imageArea(in), taps, kernelLen), gpu));

  Planes temp(size.width, size.height, half), cpu(size.width, size.height, half);
  borderColumnsReference(temp, in);
  filterBand(viewOf(cpu), viewOf(temp), viewOf(in), {0, 0, size.width, size.height},
             tapsOf(taps, static_cast<uint32_t>(kernelLen)));
  const InteriorColumns columns = interiorColumns(size.width, half);
  EXPECT_TRUE(withinColumns(cpu, gpu, columns.first, columns.last,
                            filterTolerance(taps, kernelLen, largestMagnitude(in)),
                            "rounding of two passes of sums, fused on the GPU"));

  runProcessIMFilterOpenCl(queue.queue(), src.view(), tmp.view(), src.view(), kernels, kernelLen);
  EXPECT_TRUE(sameBits(gpu, src.read()));
}

// Besides the stages' lengths, odd lengths on either side of one and two of the kernel's chunks of 32
// staged taps.
INSTANTIATE_TEST_SUITE_P(Sizes, SeparableFilterOpenCLTest,
                         ::testing::Combine(::testing::ValuesIn(kOddSizes),
                                            ::testing::Values(1, 13, 31, 33, 65, 97)),
                         [](const auto& info) {
                           return nameOf(std::get<0>(info.param)) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "taps";
                         });

// The tap of each back end side by side: for these values the fused form keeps the product's low
// bits that the CPU form rounds away.
TEST(SeparableFilterOpenCLForms, FusedTapKeepsWhatTheCpuTapRounds) {
  const float tap = 1.0f + std::ldexp(1.0f, -12);
  const float sample = 1.0f + std::ldexp(1.0f, -12);
  EXPECT_EQ(pixelmath::filterTapCpu(-1.0f, sample, tap), std::ldexp(1.0f, -11));
  EXPECT_EQ(pixelmath::filterTapGpu(-1.0f, sample, tap), std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24));
}

}  // namespace
