// The gate weave on OpenCL against the CPU path.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "EngineReference.h"
#include "InProcessHost.h"
#include "OpenClTesting.h"
#include "ProcessPixelInterpolate.h"

namespace {

using WeaveOpenClParam = std::tuple<OddSize, float>;

class PixelInterpolateOpenCLTest : public ::testing::TestWithParam<WeaveOpenClParam> {};

TEST_P(PixelInterpolateOpenCLTest, MatchesTheCpuWithItsBorderRepeatingTheEdges) {
  OpenClQueue queue;
  REQUIRE_OPENCL(queue);
  InProcessHost host;
  const auto [size, weave] = GetParam();
  constexpr int kBorder = 4;
  Planes in(size.width, size.height, kBorder);
  in.fillRandom(41, -1.0f, 3.0f);
  extendEdgesReference(in);
  Planes stale(size.width, size.height, kBorder);
  stale.fillRandom(42, -5.0f, 5.0f);
  const OfxRectI frame{0, 0, size.width, size.height};

  DevicePlanes src(queue, in), dst(queue, stale);
  auto valuesFor = [&](const PlanarPixel& from, const PlanarPixel& to) {
    return ProcessPixelInterpolate::Values{.src = from,
                                           .dst = to,
                                           .frameIdx = 232,
                                           .weave = weave,
                                           .amplitudeX = 1.0f,
                                           .amplitudeY = 1.0f,
                                           .srcBounds = frame};
  };
  ProcessPixelInterpolate gpuStage(host.effect(), valuesFor(src.view(), dst.view()));
  runStageOpenCl(gpuStage, frame, queue);

  auto cpuSrc = cpuBufferOf(host.effect(), in);
  auto cpuDst = cpuBufferOf(host.effect(), stale);
  ProcessPixelInterpolate cpuStage(host.effect(), valuesFor(*cpuSrc, *cpuDst));
  runStage(cpuStage, frame);
  EXPECT_TRUE(within(Planes::of(*cpuDst), dst.read(), 1e-3f, "measuring"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PixelInterpolateOpenCLTest,
                         ::testing::Combine(::testing::ValuesIn(kOddSizes), ::testing::Values(0.5f, 1.0f)),
                         [](const auto& info) {
                           return nameOf(std::get<0>(info.param)) + "_weave" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param) * 10.0f));
                         });

}  // namespace
