// The grain filter stage against a plain single-threaded reference written from the formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <tuple>

#include "EngineReference.h"
#include "GrainMath.h"
#include "InProcessHost.h"
#include "OpenClTesting.h"
#include "PlanarTesting.h"
#include "ProcessFilterNoise.h"

namespace {

// Bundles the stage's arguments around the given planes. The stage writes its results through
// these views into the caller's planes, so all three must outlive the stage.
ProcessFilterNoise::Values valuesOf(const ChannelKernels& kernels, Planes& noise, Planes& temp,
                                    Planes& target, const OfxRectI& srcBounds, float mix) {
  // The tap count comes from channel 0 alone, so the three kernels must have equal lengths.
  return {.kernels = tapsOf(kernels, static_cast<uint32_t>(kernels[0].size())),
          .noise = viewOf(noise),
          .temp = viewOf(temp),
          .target = viewOf(target),
          .srcBounds = srcBounds,
          .mix = mix};
}

// The fixed seed gives the same kernels on each call with the same count, while the three channels
// draw on in turn and so differ. The weights are not normalised: 15 taps averaging 0.2 sum to
// about 3.
ChannelKernels randomKernels(unsigned taps) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> dist(-0.2f, 0.6f);
  ChannelKernels k;
  for (auto& kernel : k)
    for (unsigned i = 0; i < taps; ++i) kernel.push_back(dist(rng));
  return k;
}

// The noise's border as the noise stage leaves it, temp's border columns as this stage fills them,
// the vertical pass into temp, the horizontal pass back into the noise, then the accumulation.
void referenceFilterNoise(Planes& noise, Planes& temp, Planes& target, const ChannelKernels& kernels,
                          float mix) {
  const OfxRectI image{0, 0, noise.imageWidth(), noise.imageHeight()};
  const auto n = static_cast<uint32_t>(kernels[0].size());
  // This changes the caller's noise: its border is refilled from the image edges before either
  // pass reads it.
  extendEdgesReference(noise);
  // Must run before the horizontal pass, which reads temp beside the image and then overwrites the
  // noise these columns are taken from.
  borderColumnsReference(temp, noise);
  columnsReference(temp, noise, image, kernels, n);
  rowsReference(noise, temp, image, kernels, n);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < image.y2; ++y)
      for (int x = 0; x < image.x2; ++x)
        target.at(c, x, y) += mix == 1.0f ? noise.at(c, x, y) : noise.at(c, x, y) * mix;
}

struct FilterCase {
  unsigned cpus;
  float mix;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter in
// failure messages.
void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.cpus << " threads, mix " << c.mix;
}

class FilterNoiseStage : public ::testing::TestWithParam<FilterCase> {};

// Runs the stage and the reference on equal planes and compares bits, so splitting the work over
// threads may not change even the rounding.
TEST_P(FilterNoiseStage, EqualsTheSingleThreadedReference) {
  const FilterCase& fc = GetParam();
  InProcessHost host(fc.cpus);
  // 15 taps reach 7 pixels to each side, which the border of 9 covers.
  const int size = 256, border = 9;
  const ChannelKernels kernels = randomKernels(15);
  Planes noise(size, size, border), temp(size, size, border), target(size, size, border);
  noise.fillRandom(31, -0.05f, 0.05f);
  target.fillRandom(32, 0.0f, 1.0f);
  // Copied before anything runs, because both the reference and the stage filter the noise in
  // place and add onto the target.
  Planes expectedNoise(noise), expectedTemp(temp), expectedTarget(target);
  referenceFilterNoise(expectedNoise, expectedTemp, expectedTarget, kernels, fc.mix);

  // The reference extended only its own copy, so the stage's noise needs the same border here for
  // the results to agree.
  extendEdgesReference(noise);

  ProcessFilterNoise stage(host.effect(), valuesOf(kernels, noise, temp, target, {0, 0, size, size}, fc.mix));
  runStage(stage, {0, 0, size, size});
  EXPECT_TRUE(sameBits(expectedNoise, noise));
  EXPECT_TRUE(sameBits(expectedTarget, target));
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndMix, FilterNoiseStage,
                         ::testing::Values(FilterCase{1, 1.0f}, FilterCase{16, 1.0f}, FilterCase{16, 0.35f},
                                           FilterCase{16, 0.0f}, FilterCase{1, 0.7f}));

// At mix 0 each addend is a zero, which leaves target values in 0 to 1 unchanged to the bit, yet
// the filtered noise must still be written back.
TEST(FilterNoise, MixZeroLeavesTheTargetButFiltersTheNoise) {
  InProcessHost host(4);
  const ChannelKernels kernels = randomKernels(5);
  Planes noise(128, 128, 3), temp(128, 128, 3), target(128, 128, 3);
  noise.fillRandom(1, -0.05f, 0.05f);
  target.fillRandom(2, 0.0f, 1.0f);
  const Planes targetBefore(target), noiseBefore(noise);
  ProcessFilterNoise stage(host.effect(), valuesOf(kernels, noise, temp, target, {0, 0, 128, 128}, 0.0f));
  runStage(stage, {0, 0, 128, 128});
  EXPECT_TRUE(sameBits(targetBefore, target));
  EXPECT_FALSE(sameBits(noiseBefore, noise));
}

TEST(FilterNoise, EmptyWindowWritesNothing) {
  InProcessHost host(1);
  const ChannelKernels kernels = randomKernels(5);
  Planes noise(32, 32, 3), temp(32, 32, 3), target(32, 32, 3);
  noise.fillRandom(1, -0.05f, 0.05f);
  const Planes noiseBefore(noise), targetBefore(target);
  // temp is the stage's own scratch: only its border columns are prepared.
  Planes tempExpected(temp);
  // The border columns are filled from the noise even when the window is empty, so temp is
  // expected to differ from its initial state there.
  borderColumnsReference(tempExpected, noise);
  ProcessFilterNoise stage(host.effect(), valuesOf(kernels, noise, temp, target, {0, 0, 32, 32}, 1.0f));
  // The window has 32 rows but no width, as x1 equals x2, so a check of the rows alone would not
  // find it empty.
  runStage(stage, {4, 0, 4, 32});
  EXPECT_TRUE(sameBits(noiseBefore, noise));
  EXPECT_TRUE(sameBits(tempExpected, temp));
  EXPECT_TRUE(sameBits(targetBefore, target));
}

}  // namespace

namespace {

class FilterNoiseOpenCLTest : public ::testing::TestWithParam<std::tuple<OddSize, float>> {};

// The noise is filtered in place by the filter kernel (exactly its model) and added by the shared
// per-pixel addition; against the CPU the target differs only as the separable filter does,
// scaled by the amount, away from the side columns.
TEST_P(FilterNoiseOpenCLTest, IsTheFilterModelAddedAndMatchesTheCpuAwayFromTheSideEdges) {
  OpenClQueue queue;
  REQUIRE_OPENCL(queue);
  InProcessHost host;
  const auto [size, mix] = GetParam();
  const ChannelKernels kernels = randomKernels(15);
  const int half = 7;
  Planes noise(size.width, size.height, half), stale(size.width, size.height, half),
      target(size.width, size.height, half);
  noise.fillRandom(71, -0.05f, 0.05f);
  extendEdgesReference(noise);
  // Leftovers up to 5 in size dwarf noise below 0.05, so a read of temp before it is written would
  // show in the result.
  stale.fillRandom(72, -5.0f, 5.0f);
  target.fillRandom(73, 0.0f, 1.0f);
  const OfxRectI frame{0, 0, size.width, size.height};
  // Both back ends get the same kernels, frame and mix; only the buffers differ.
  auto valuesFor = [&](const PlanarPixel& n, const PlanarPixel& t, const PlanarPixel& into) {
    return ProcessFilterNoise::Values{.kernels = tapsOf(kernels, 15),
                                      .noise = n,
                                      .temp = t,
                                      .target = into,
                                      .srcBounds = frame,
                                      .mix = mix};
  };
  DevicePlanes gpuNoise(queue, noise), gpuTemp(queue, stale), gpuTarget(queue, target);
  ProcessFilterNoise gpuStage(host.effect(), valuesFor(gpuNoise.view(), gpuTemp.view(), gpuTarget.view()));
  runStageOpenCl(gpuStage, frame, queue);
  const Planes gpu = gpuTarget.read();

  // The model takes the image without its border, since the kernel clamps at the edges instead. It
  // needs the host's noise still unfiltered.
  const Planes filtered = gpuFilterModel(imageArea(noise), kernels, 15);
  Planes model = imageArea(target);
  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < model.data[c].size(); ++i)
      model.data[c][i] = pixelmath::addGrain(model.data[c][i], filtered.data[c][i], mix);
  EXPECT_TRUE(sameBits(filtered, gpuNoise.read()));
  EXPECT_TRUE(sameBits(model, gpu));

  // The CPU run starts from the same host planes as the device run, including the stale temp.
  auto cpuNoise = cpuBufferOf(host.effect(), noise);
  auto cpuTemp = cpuBufferOf(host.effect(), stale);
  auto cpuTarget = cpuBufferOf(host.effect(), target);
  ProcessFilterNoise cpuStage(host.effect(), valuesFor(*cpuNoise, *cpuTemp, *cpuTarget));
  runStage(cpuStage, frame);
  const InteriorColumns columns = interiorColumns(size.width, half);
  // The factor never drops below 1, so mix 0.6 is allowed the whole filter tolerance; the added
  // epsilon covers rounding in the final addition.
  EXPECT_TRUE(withinColumns(Planes::of(*cpuTarget), gpu, columns.first, columns.last,
                            filterTolerance(kernels, 15, largestMagnitude(noise)) * std::max(mix, 1.0f) +
                                std::numeric_limits<float>::epsilon(),
                            "the separable filter's rounding, scaled by the amount, and the addition's"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FilterNoiseOpenCLTest,
                         ::testing::Combine(::testing::ValuesIn(kOddSizes),
                                            ::testing::Values(0.0f, 0.6f, 1.0f)),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the mix
                           // is written in tenths: 0.6 becomes 6 and 1.0 becomes 10. Mixes that
                           // share a tenth would clash.
                           return nameOf(std::get<0>(info.param)) + "_mix" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param) * 10.0f));
                         });

}  // namespace
