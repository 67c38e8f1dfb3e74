/*
 * Checks the blur and its blend with the input, on the CPU and through OpenCL. The CPU output must
 * equal, bit for bit, a reference that filters, blends and then extends the edges, across thread
 * counts, mixes and windows. The OpenCL output must equal a model of the kernels just as exactly,
 * and is then compared with a CPU run on the same input, within a rounding tolerance and away from
 * the side columns.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "DetailMath.h"
#include "DetailStageFixture.h"
#include "InProcessHost.h"
#include "OpenClTesting.h"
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
  // The order matters: the blend works on the filtered values, and the edges are repeated last so
  // that the border holds blended pixels.
  Planes expected = buffers.out;
  if (mix != 0.0f) filterReference(expected, buffers.temp, buffers.in, band, taps);
  blendReference(expected, buffers.in, band, mix);
  extendEdgesReference(expected);
  EXPECT_TRUE(sameBits(expected, *buffers.output));
  EXPECT_TRUE(sameBits(buffers.in, *buffers.input));
  // A single worker runs on the calling thread without asking the host.
  const std::vector<unsigned> requests = host.host().threadRequests();
  const OfxRectI w = windowOf(window);
  // One worker is expected per full 4096 pixels of the window, at most cpus and at least one. A
  // window of 100 x 100 would give 10000 / 4096 = 2 workers even with 16 threads on offer; one
  // below 4096 pixels gives 0, raised to 1.
  const unsigned workers =
      std::max(1u, std::min(cpus, static_cast<unsigned>((w.x2 - w.x1) * (w.y2 - w.y1) / 4096)));
  EXPECT_EQ(requests.empty() ? 1u : requests.back(), workers);
}

// Unlike the other three mixes, 0.3 has no exact float, so it makes the blend's products round.
INSTANTIATE_TEST_SUITE_P(Stage, RGBAFilterTest,
                         ::testing::Combine(::testing::Values(1u, 16u),
                                            ::testing::Values(0.0f, 0.5f, 1.0f, 0.3f),
                                            ::testing::Values(Window::Whole, Window::Inner)));

}  // namespace

namespace {

using BlurOpenClParam = std::tuple<OddSize, float>;

class RGBAFilterOpenCLTest : public ::testing::TestWithParam<BlurOpenClParam> {};

// The OpenCL stage is exactly the filter kernel's model blended by the shared per-pixel blend;
// against the CPU it differs only as the separable filter does (rounding, and the side columns).
TEST_P(RGBAFilterOpenCLTest, IsTheFilterModelBlendedAndMatchesTheCpuAwayFromTheSideEdges) {
  OpenClQueue queue;
  REQUIRE_OPENCL(queue);
  InProcessHost host;
  const auto [size, mix] = GetParam();
  const Taps taps = makeTaps(kKernelLen);
  const int half = static_cast<int>(kKernelLen / 2);
  Planes in(size.width, size.height, half);
  in.fillRandom(21, -1.0f, 4.0f);
  extendEdgesReference(in);
  // Temp and output start from random values, so a pixel the kernels leave unwritten, or read
  // before writing, shows up in the comparison.
  Planes stale(size.width, size.height, half);
  stale.fillRandom(22, -5.0f, 5.0f);
  const OfxRectI frame{0, 0, size.width, size.height};

  DevicePlanes input(queue, in), temp(queue, stale), output(queue, stale);
  ProcessRGBAFilter gpuStage(host.effect(), {.kernels = tapsOf(taps, kKernelLen),
                                             .input = input.view(),
                                             .output = output.view(),
                                             .temp = temp.view(),
                                             .srcBounds = frame,
                                             .mix = mix});
  runStageOpenCl(gpuStage, frame, queue);
  const Planes gpu = output.read();

  Planes model = gpuFilterModel(imageArea(in), taps, static_cast<int>(kKernelLen));
  // At mix 1 the model is the filter alone. At mix 0 the blend still runs, with weight 1 on the
  // input and 0 on the filtered value.
  if (mix != 1.0f)
    for (int c = 0; c < 3; ++c)
      for (size_t i = 0; i < model.data[c].size(); ++i)
        model.data[c][i] = pixelmath::blendMix(imageArea(in).data[c][i], model.data[c][i], 1.0f - mix, mix);
  EXPECT_TRUE(sameBits(model, gpu));

  auto cpuInput = cpuBufferOf(host.effect(), in);
  auto cpuTemp = cpuBufferOf(host.effect(), stale);
  auto cpuOutput = cpuBufferOf(host.effect(), stale);
  ProcessRGBAFilter cpuStage(host.effect(), {.kernels = tapsOf(taps, kKernelLen),
                                             .input = *cpuInput,
                                             .output = *cpuOutput,
                                             .temp = *cpuTemp,
                                             .srcBounds = frame,
                                             .mix = mix});
  runStage(cpuStage, frame);
  const InteriorColumns columns = interiorColumns(size.width, half);
  // The tolerance is derived from the largest input magnitude because float rounding error grows
  // with the values.
  EXPECT_TRUE(withinColumns(Planes::of(*cpuOutput), gpu, columns.first, columns.last,
                            filterTolerance(taps, static_cast<int>(kKernelLen), largestMagnitude(in)),
                            "the separable filter's rounding; the blend rounds alike on both"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RGBAFilterOpenCLTest,
                         ::testing::Combine(::testing::ValuesIn(kOddSizes),
                                            ::testing::Values(0.0f, 0.5f, 1.0f)),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the mix
                           // is written in tenths: 0.5 becomes _mix5 and 1.0 becomes _mix10.
                           // Without the factor, 0 and 0.5 would both end in _mix0 and clash.
                           return nameOf(std::get<0>(info.param)) + "_mix" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param) * 10.0f));
                         });

}  // namespace
