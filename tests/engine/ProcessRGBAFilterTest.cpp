#include <gtest/gtest.h>

#include <tuple>

#include "DetailStageFixture.h"
#include "InProcessHost.h"
#include "ProcessRGBAFilter.h"

namespace {

using BlurParam = std::tuple<unsigned, float, Window>;

class RGBAFilterTest : public ::testing::TestWithParam<BlurParam> {};

// The output's border repeats its edges afterwards, for the stage that filters it next.
TEST_P(RGBAFilterTest, BlursTheWindowAndBlendsItWithTheInput) {
  const auto [cpus, mix, window] = GetParam();
  InProcessHost host(cpus);
  StageBuffers buffers(host.effect(), -1.0f, 4.0f);
  const Taps taps = makeTaps(kKernelLen);
  ProcessRGBAFilter stage(host.effect(), {.kernels = tapsOf(taps, kKernelLen),
                                          .input = *buffers.input,
                                          .output = *buffers.output,
                                          .temp = *buffers.tempBuffer,
                                          .srcBounds = kSrcBounds,
                                          .mix = mix});

  runStage(stage, windowOf(window));

  const OfxRectI band = bandOf(windowOf(window));
  Planes expected = buffers.out;
  if (mix != 0.0f) filterReference(expected, buffers.temp, buffers.in, band, taps);
  blendReference(expected, buffers.in, band, mix);
  extendEdgesReference(expected);
  EXPECT_TRUE(sameBits(expected, *buffers.output));
  EXPECT_TRUE(sameBits(buffers.in, *buffers.input));
  // A single worker runs on the calling thread without asking the host.
  const std::vector<unsigned> requests = host.host().threadRequests();
  const OfxRectI w = windowOf(window);
  const unsigned workers =
      std::max(1u, std::min(cpus, static_cast<unsigned>((w.x2 - w.x1) * (w.y2 - w.y1) / 4096)));
  EXPECT_EQ(requests.empty() ? 1u : requests.back(), workers);
}

INSTANTIATE_TEST_SUITE_P(Stage, RGBAFilterTest,
                         ::testing::Combine(::testing::Values(1u, 16u),
                                            ::testing::Values(0.0f, 0.5f, 1.0f, 0.3f),
                                            ::testing::Values(Window::Whole, Window::Inner)));

}  // namespace
