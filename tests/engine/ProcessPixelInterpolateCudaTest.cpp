// Gate weave on the emulated CUDA back end against its CPU path.
#include <gtest/gtest.h>

#include "CudaEmulation.h"
#include "CudaStageTesting.h"
#include "InProcessHost.h"
#include "ProcessPixelInterpolate.h"

namespace {

constexpr int kW = 45;
constexpr int kH = 27;
constexpr OfxRectI kWindow{0, 0, kW, kH};
// The CPU reads past the image edge from the border, which here repeats the edges just as the
// kernel's clamped reads do; four pixels hold every tap of a sample near the edge.
constexpr int kBorder = 4;

struct WeaveCase {
  const char* name;
  uint64_t frame;
  float weave;
};

std::ostream& operator<<(std::ostream& os, const WeaveCase& c) {
  return os << c.name;
}

const WeaveCase kCases[] = {{"FrameZeroOnlyMagnifies", 0, 1.0f},
                            {"LargestVerticalOffset", 232, 1.0f},
                            {"PartialAmount", 199 + 240, 0.37f}};

using PixelInterpolateCudaTest = CudaStageTest<WeaveCase>;

TEST_P(PixelInterpolateCudaTest, MatchesTheCpuPath) {
  const WeaveCase& wc = GetParam();
  Planes src(kW, kH, 0);
  src.fillRandom(23, 0.0f, 1.0f);
  const auto values = [&](const PlanarPixel& s, const PlanarPixel& d) {
    return ProcessPixelInterpolate::Values{s, d, wc.frame, wc.weave, 1.0f, 1.0f, kWindow};
  };

  auto cpuSrc = hostCopy(host.effect(), src, kBorder);
  auto cpuDst = hostCopy(host.effect(), src, kBorder);
  ProcessPixelInterpolate cpu(host.effect(), values(*cpuSrc, *cpuDst));
  runStage(cpu, kWindow);

  auto gpuSrc = deviceCopy(src);
  auto gpuDst = deviceFilled(kW, kH, 0.0f);
  cudaemu::clearLaunchLog();
  ProcessPixelInterpolate gpu(host.effect(), values(*gpuSrc, *gpuDst));
  runOnCuda(gpu, kWindow);

  // The kernel forms each sample position as one fused multiply-add by the zoom factor where the
  // CPU divides by its reciprocal in double, and fuses the weighted sum: positions move by about
  // 1e-6 pixel, which on random values in 0 .. 1 (steps of up to 1 per pixel) moves a result by
  // a few 1e-6.
  EXPECT_TRUE(closeImages(imageOf(*cpuDst), imageOf(*gpuDst), {2e-5f, 0.0f}));
  const auto launches = cudaemu::launchLog();
  ASSERT_EQ(launches.size(), 3u);
  EXPECT_EQ(launches[0].block.x, 16u);
  EXPECT_EQ(launches[0].block.y, 16u);
  EXPECT_EQ(launches[0].grid.x, 3u);
  EXPECT_EQ(launches[0].grid.y, 2u);
}

INSTANTIATE_TEST_SUITE_P(Frames, PixelInterpolateCudaTest, ::testing::ValuesIn(kCases), caseName<WeaveCase>);

}  // namespace
