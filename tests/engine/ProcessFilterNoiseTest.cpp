// The grain filter stage against a plain single-threaded reference written from the formulas.
#include <gtest/gtest.h>

#include <random>

#include "EngineReference.h"
#include "InProcessHost.h"
#include "PlanarTesting.h"
#include "ProcessFilterNoise.h"

namespace {

ProcessFilterNoise::Values valuesOf(const ChannelKernels& kernels, Planes& noise, Planes& temp,
                                    Planes& target, const OfxRectI& srcBounds, float mix) {
  return {.kernels = tapsOf(kernels, static_cast<uint32_t>(kernels[0].size())),
          .noise = viewOf(noise),
          .temp = viewOf(temp),
          .target = viewOf(target),
          .srcBounds = srcBounds,
          .mix = mix};
}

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
  extendEdgesReference(noise);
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

void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.cpus << " threads, mix " << c.mix;
}

class FilterNoiseStage : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterNoiseStage, EqualsTheSingleThreadedReference) {
  const FilterCase& fc = GetParam();
  InProcessHost host(fc.cpus);
  const int size = 256, border = 9;
  const ChannelKernels kernels = randomKernels(15);
  Planes noise(size, size, border), temp(size, size, border), target(size, size, border);
  noise.fillRandom(31, -0.05f, 0.05f);
  target.fillRandom(32, 0.0f, 1.0f);
  Planes expectedNoise(noise), expectedTemp(temp), expectedTarget(target);
  referenceFilterNoise(expectedNoise, expectedTemp, expectedTarget, kernels, fc.mix);

  extendEdgesReference(noise);

  ProcessFilterNoise stage(host.effect(), valuesOf(kernels, noise, temp, target, {0, 0, size, size}, fc.mix));
  runStage(stage, {0, 0, size, size});
  EXPECT_TRUE(sameBits(expectedNoise, noise));
  EXPECT_TRUE(sameBits(expectedTarget, target));
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndMix, FilterNoiseStage,
                         ::testing::Values(FilterCase{1, 1.0f}, FilterCase{16, 1.0f}, FilterCase{16, 0.35f},
                                           FilterCase{16, 0.0f}, FilterCase{1, 0.7f}));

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
  borderColumnsReference(tempExpected, noise);
  ProcessFilterNoise stage(host.effect(), valuesOf(kernels, noise, temp, target, {0, 0, 32, 32}, 1.0f));
  runStage(stage, {4, 0, 4, 32});
  EXPECT_TRUE(sameBits(noiseBefore, noise));
  EXPECT_TRUE(sameBits(tempExpected, temp));
  EXPECT_TRUE(sameBits(targetBefore, target));
}

}  // namespace
