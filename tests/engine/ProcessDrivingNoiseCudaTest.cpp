// Grain noise on the emulated CUDA back end against its CPU path: the random numbers bit for bit,
// the scaled and coupled noise within the fused multiply-adds of the kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CudaEmulation.h"
#include "CudaStageTesting.h"
#include "DeviceFailures.h"
#include "FakeCudaRuntime.h"
#include "GrainModelTesting.h"
#include "InProcessHost.h"
#include "ProcessDrivingNoise.h"

namespace {

constexpr int kW = 71;
constexpr int kH = 13;
constexpr OfxRectI kWindow{0, 0, kW, kH};

// Driving code values, with NaN and infinities in the first pixels of row 1.
Planes drivingValues() {
  Planes driving(kW, kH, 0);
  driving.fillRandom(18, -0.1f, 1.2f);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
  for (int c = 0; c < 3; ++c)
    for (int x = 0; x < 3; ++x) driving.at(c, x, 1) = specials[(x + c) % 3];
  return driving;
}

struct NoiseRuns {
  Planes cpu;
  Planes gpu;
};

NoiseRuns runBoth(InProcessHost& host, const GrainModel& model, const MeanIntraCorrelation& correlation,
                  uint64_t frame) {
  const Planes driving = drivingValues();
  auto cpuDriving = hostCopy(host.effect(), driving, 3);
  auto cpuNoise = hostCopy(host.effect(), driving, 3);
  ProcessDrivingNoise cpu(host.effect(), model.values(correlation, *cpuDriving, *cpuNoise, frame, kWindow));
  runStage(cpu, kWindow);

  auto gpuDriving = deviceCopy(driving);
  auto gpuNoise = deviceFilled(kW, kH, 0.0f);
  ProcessDrivingNoise gpu(host.effect(), model.values(correlation, *gpuDriving, *gpuNoise, frame, kWindow));
  runOnCuda(gpu, kWindow);
  return {imageOf(*cpuNoise), imageOf(*gpuNoise)};
}

// Flat grain curves and no coupling leave nothing to fuse: what remains is the random numbers
// times one amplitude, the same bits on both back ends, frame numbers past 2^32 included.
TEST(DrivingNoiseCuda, RandomNumbersAreBitIdenticalToTheCpuPath) {
  InProcessHost host;
  for (uint64_t frame : {uint64_t{0}, uint64_t{12}, (uint64_t{1} << 32) + 5}) {
    const NoiseRuns runs = runBoth(host, GrainModel(0.0f), {{0.0f, 0.0f, 0.0f}}, frame);
    EXPECT_TRUE(sameBits(runs.cpu, runs.gpu)) << "frame " << frame;
  }
}

// The kernel fuses the grain curve and each coupling term: amplitudes of at most 0.06 and noise
// below 2.5 x that give terms under 0.15, whose rounding differs by a few units of 2^-26.
TEST(DrivingNoiseCuda, ScaledAndCoupledNoiseMatchesTheCpuPath) {
  InProcessHost host;
  const NoiseRuns runs = runBoth(host, GrainModel(0.08f), {{0.3f, 0.45f, 0.2f}}, 37);
  EXPECT_TRUE(closeImages(runs.cpu, runs.gpu, {1e-7f, 0.0f}));
}

TEST(DrivingNoiseCuda, OneThreadPerPixelInRowsOf64) {
  InProcessHost host;
  cudaemu::clearLaunchLog();
  runBoth(host, GrainModel(0.0f), {{0.1f, 0.1f, 0.1f}}, 1);
  const auto launches = cudaemu::launchLog();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].block.x, 64u);
  EXPECT_EQ(launches[0].grid.x, 2u);
  EXPECT_EQ(launches[0].grid.y, static_cast<unsigned>(kH));
}

// Without one of its tables the kernel does not run: the noise keeps its contents, the seven
// uploads are still freed, and the render is told.
TEST(DrivingNoiseCuda, AMissingTableSkipsTheLaunch) {
  InProcessHost host;
  const GrainModel model(0.0f);
  auto driving = deviceFilled(kW, kH, 0.5f);
  auto noise = deviceFilled(kW, kH, 9.0f);
  const size_t live = fakecuda::liveBuffers();
  fakecuda::reset();
  fakecuda::failNext("cudaMallocAsync", cudaErrorMemoryAllocation);
  cudaemu::clearLaunchLog();
  const DeviceFailureWatch watch;
  ProcessDrivingNoise gpu(host.effect(), model.values({{0.0f, 0.0f, 0.0f}}, *driving, *noise, 0, kWindow));
  runOnCuda(gpu, kWindow);
  EXPECT_TRUE(cudaemu::launchLog().empty());
  EXPECT_EQ(imageOf(*noise).at(2, 70, 12), 9.0f);
  EXPECT_EQ(fakecuda::liveBuffers(), live);
  EXPECT_TRUE(watch.anyFailed());
}

}  // namespace
