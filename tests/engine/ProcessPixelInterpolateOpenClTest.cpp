// The gate weave on OpenCL against the CPU path, whose border here repeats the edges as the
// kernel clamps (in a render it holds the pre-grain edges instead).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
  // With the CPU's border repeating the edges, as the GPU clamps, the two differ only in rounding:
  // 49 products fused on the GPU, the weight total, sines a few units in the last place apart, and
  // positions formed in float (GPU) or double (CPU), which move the samples by a few units in the
  // last place of the image size; all well within 128 units of the data's magnitude.
  const float tolerance = 128.0f * std::numeric_limits<float>::epsilon() * largestMagnitude(in);
  EXPECT_TRUE(within(Planes::of(*cpuDst), dst.read(), tolerance, "rounding of the resampling"));
}

auto weaveName = [](const auto& info) {
  return nameOf(std::get<0>(info.param)) + "_weave" +
         std::to_string(static_cast<int>(std::get<1>(info.param) * 10.0f));
};
INSTANTIATE_TEST_SUITE_P(Sizes, PixelInterpolateOpenCLTest,
                         ::testing::Combine(::testing::ValuesIn(kOddSizes), ::testing::Values(0.5f)),
                         weaveName);
// A full weave leaves no image on an axis of one pixel (no behaviour is asked for there).
INSTANTIATE_TEST_SUITE_P(FullWeave, PixelInterpolateOpenCLTest,
                         ::testing::Combine(::testing::Values(OddSize{29, 17}, OddSize{67, 45},
                                                              OddSize{130, 9}),
                                            ::testing::Values(1.0f)),
                         weaveName);

}  // namespace
