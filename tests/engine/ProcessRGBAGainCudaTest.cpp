// The halation gain on the emulated CUDA back end against its CPU path.
#include <gtest/gtest.h>

#include <cmath>

#include "CudaEmulation.h"
#include "CudaStageTesting.h"
#include "EngineReference.h"
#include "InProcessHost.h"
#include "LutLookup.h"
#include "ProcessRGBAGain.h"

namespace {

constexpr int kW = 67;
constexpr int kH = 5;
constexpr OfxRectI kWindow{0, 0, kW, kH};

using RGBAGainCudaTest = CudaStageTest<float>;

TEST_P(RGBAGainCudaTest, MatchesTheCpuPath) {
  const float mix = GetParam();
  const std::vector<float> encode = makeTable(pixelmath::kLinRangeEntries, 1.0f);
  Planes target(kW, kH, 0);
  Planes blur(kW, kH, 0);
  target.fillRandom(13, -0.1f, 30.0f);
  blur.fillRandom(14, 0.0f, 30.0f);
  const auto values = [&](const PlanarPixel& b, const PlanarPixel& t) {
    return ProcessRGBAGain::Values{{0.0f, 0.35f, 2.5f}, encode.data(), b, t, kWindow, mix};
  };

  auto cpuBlur = hostCopy(host.effect(), blur, 2);
  auto cpuTarget = hostCopy(host.effect(), target, 2);
  ProcessRGBAGain cpu(host.effect(), values(*cpuBlur, *cpuTarget));
  runStage(cpu, kWindow);

  auto gpuBlur = deviceCopy(blur);
  auto gpuTarget = deviceCopy(target);
  cudaemu::clearLaunchLog();
  ProcessRGBAGain gpu(host.effect(), values(*gpuBlur, *gpuTarget));
  runOnCuda(gpu, kWindow);

  // The kernel multiplies by the host's 1 / (gain + 1) and by the rounded reciprocal of 469 where
  // the CPU divides, and fuses the add-back, the mix and the interpolation: the table position
  // moves by a few units in its last place, and the encoded value (slope under 1e-5 per position)
  // by far less than 1e-6.
  EXPECT_TRUE(closeImages(imageOf(*cpuTarget), imageOf(*gpuTarget), {1e-6f, 2e-6f}));
  EXPECT_EQ(cudaemu::launchLog().size(), 3u);
  EXPECT_EQ(cudaemu::launchLog()[0].grid.x, 2u) << "67 columns in rows of 64";
}

INSTANTIATE_TEST_SUITE_P(Mix, RGBAGainCudaTest, ::testing::Values(1.0f, 0.4f, 0.0f), mixName);

}  // namespace
