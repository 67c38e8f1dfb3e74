// The grain filter on the emulated CUDA back end against its CPU path.
#include <gtest/gtest.h>

#include "CudaStageTesting.h"
#include "EngineReference.h"
#include "InProcessHost.h"
#include "ProcessFilterNoise.h"

namespace {

constexpr int kW = 39;
constexpr int kH = 17;
constexpr uint32_t kLen = 7;
constexpr int kHalf = kLen / 2;
constexpr OfxRectI kWindow{0, 0, kW, kH};

using FilterNoiseCudaTest = CudaStageTest<float>;

TEST_P(FilterNoiseCudaTest, MatchesTheCpuPathAwayFromTheEdgeColumns) {
  const float mix = GetParam();
  const Taps taps = makeTaps(kLen);
  Planes noise(kW, kH, 0);
  Planes target(kW, kH, 0);
  noise.fillRandom(19, -0.1f, 0.1f);
  target.fillRandom(20, 0.0f, 1.0f);

  auto cpuNoise = hostCopy(host.effect(), noise, kHalf);
  auto cpuTemp = hostCopy(host.effect(), noise, kHalf);
  auto cpuTarget = hostCopy(host.effect(), target, kHalf);
  ProcessFilterNoise cpu(host.effect(), {tapsOf(taps, kLen), *cpuNoise, *cpuTemp, *cpuTarget, kWindow, mix});
  runStage(cpu, kWindow);

  auto gpuNoise = deviceCopy(noise);
  auto gpuTemp = deviceFilled(kW, kH, 0.0f);
  auto gpuTarget = deviceCopy(target);
  ProcessFilterNoise gpu(host.effect(), {tapsOf(taps, kLen), *gpuNoise, *gpuTemp, *gpuTarget, kWindow, mix});
  runOnCuda(gpu, kWindow);

  // Filtered noise below 0.1 differs by a few units of 2^-27 between the fused and the rounded
  // taps; the fused accumulation onto values below 1.1 then rounds once where the CPU rounds the
  // product too (mix 1: both add the noise exactly). Within h columns of the left and right edges
  // the CPU filters its unfiltered edge pixels.
  EXPECT_TRUE(closeImages(imageOf(*cpuNoise), imageOf(*gpuNoise), {5e-8f, 0.0f}, kHalf));
  EXPECT_TRUE(closeImages(imageOf(*cpuTarget), imageOf(*gpuTarget), {2.5e-7f, 0.0f}, kHalf));
}

INSTANTIATE_TEST_SUITE_P(Mix, FilterNoiseCudaTest, ::testing::Values(1.0f, 0.3f), mixName);

}  // namespace
