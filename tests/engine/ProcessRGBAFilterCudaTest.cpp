// The detail and halation blur on the emulated CUDA back end against its CPU path.
#include <gtest/gtest.h>

#include "CudaEmulation.h"
#include "CudaStageTesting.h"
#include "DeviceFailures.h"
#include "EngineReference.h"
#include "FakeCudaRuntime.h"
#include "InProcessHost.h"
#include "ProcessRGBAFilter.h"

namespace {

constexpr int kW = 37;
constexpr int kH = 23;
constexpr uint32_t kLen = 11;
constexpr int kHalf = kLen / 2;
constexpr OfxRectI kWindow{0, 0, kW, kH};

using RGBAFilterCudaTest = CudaStageTest<float>;

// mix 1 is the filter alone, 0.5 a blend, 0 the input (the kernels filter and blend by 0).
TEST_P(RGBAFilterCudaTest, MatchesTheCpuPathAwayFromTheEdgeColumns) {
  const float mix = GetParam();
  const Taps taps = makeTaps(kLen);
  Planes in(kW, kH, 0);
  in.fillRandom(11, -0.2f, 4.0f);

  auto cpuIn = hostCopy(host.effect(), in, kHalf);
  auto cpuTemp = hostCopy(host.effect(), in, kHalf);
  auto cpuOut = hostCopy(host.effect(), in, kHalf);
  ProcessRGBAFilter cpu(host.effect(), {tapsOf(taps, kLen), *cpuIn, *cpuOut, *cpuTemp, kWindow, mix});
  runStage(cpu, kWindow);

  auto input = deviceCopy(in);
  auto temp = deviceFilled(kW, kH, 0.0f);
  auto output = deviceFilled(kW, kH, 0.0f);
  cudaemu::clearLaunchLog();
  ProcessRGBAFilter gpu(host.effect(), {tapsOf(taps, kLen), *input, *output, *temp, kWindow, mix});
  runOnCuda(gpu, kWindow);

  // The kernels fuse the filter's taps and the blend where the CPU rounds every product, and
  // filter rows before columns: a few units in the last place of values up to 4. Within h columns
  // of the left and right edges the CPU filters its unfiltered edge pixels (see the filter's test).
  EXPECT_TRUE(closeImages(imageOf(*cpuOut), imageOf(*output), {4e-6f, 4e-6f}, kHalf));
  EXPECT_TRUE(sameBits(in, imageOf(*input)));
  // Six filter launches, then a Blend per plane unless mix is 1, in rows of 64.
  const auto launches = cudaemu::launchLog();
  ASSERT_EQ(launches.size(), mix == 1.0f ? 6u : 9u);
  for (size_t i = 6; i < launches.size(); ++i) {
    EXPECT_EQ(launches[i].block.x, 64u);
    EXPECT_EQ(launches[i].grid.x, 1u);
    EXPECT_EQ(launches[i].grid.y, static_cast<unsigned>(kH));
  }
}

INSTANTIATE_TEST_SUITE_P(Mix, RGBAFilterCudaTest, ::testing::Values(1.0f, 0.5f, 0.0f), mixName);

// A plane without device memory: every launch that needs it is skipped and the render is told;
// the other planes are filtered and blended as usual.
TEST(RGBAFilterCuda, LaunchesOfAPlaneWithoutDeviceMemoryAreSkipped) {
  InProcessHost host;
  const Taps taps = makeTaps(3);
  auto input = deviceFilled(9, 4, 1.0f);
  auto temp = deviceFilled(9, 4, 0.0f);
  auto output = deviceFilled(9, 4, 5.0f);
  fakecuda::reset();
  void* green = output->plane[1];
  output->plane[1] = nullptr;
  cudaemu::clearLaunchLog();
  const DeviceFailureWatch watch;
  ProcessRGBAFilter gpu(host.effect(), {tapsOf(taps, 3), *input, *output, *temp, {0, 0, 9, 4}, 0.5f});
  runOnCuda(gpu, {0, 0, 9, 4});
  output->plane[1] = green;
  // R and B: two filter launches and a Blend each; G: the first filter pass only.
  EXPECT_EQ(cudaemu::launchLog().size(), 7u);
  EXPECT_EQ(imageOf(*output).at(1, 3, 2), 5.0f);
  EXPECT_TRUE(watch.anyFailed());
}

}  // namespace
