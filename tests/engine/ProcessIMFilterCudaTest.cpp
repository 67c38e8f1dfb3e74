// The separable filter's CUDA kernel imfilter, run over the CUDA emulation: against the clamp-to-
// edge filter it stands for, and against the CPU passes where they agree.
#include <gtest/gtest.h>

#include <algorithm>

#include "CudaEmulation.h"
#include "CudaStageTesting.h"
#include "DeviceFailures.h"
#include "EngineReference.h"
#include "FakeCudaRuntime.h"
#include "InProcessHost.h"
#include "LaunchFunctions.h"

namespace {

// The whole-image filter with clamp-to-edge on both axes, rows first, in double.
Planes clampedFilterReference(const Planes& in, const Taps& taps, int kernelLen) {
  const int w = in.imageWidth();
  const int h = in.imageHeight();
  const int half = kernelLen / 2;
  Planes rows(w, h, 0);
  Planes out(w, h, 0);
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double sum = 0.0;
        for (int i = 0; i < kernelLen; ++i)
          sum += taps[c][i] * double(in.at(c, std::clamp(x - half + i, 0, w - 1), y));
        rows.at(c, x, y) = static_cast<float>(sum);
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double sum = 0.0;
        for (int i = 0; i < kernelLen; ++i)
          sum += taps[c][i] * double(rows.at(c, x, std::clamp(y - half + i, 0, h - 1)));
        out.at(c, x, y) = static_cast<float>(sum);
      }
  }
  return out;
}

struct FilterCase {
  const char* name;
  int width;
  int height;
  int kernelLen;
};

std::ostream& operator<<(std::ostream& os, const FilterCase& c) {
  return os << c.name;
}

// Sizes that leave partial tiles of 32 on both axes, a kernel wider than the image, one pixel.
const FilterCase kCases[] = {{"PartialTiles", 37, 23, 11},
                             {"SeveralTiles", 70, 33, 15},
                             {"KernelWiderThanTheImage", 5, 9, 25},
                             {"OnePixel", 1, 1, 7},
                             {"SingleTap", 9, 4, 1}};

class IMFilterCudaTest : public CudaStageTest<FilterCase> {
 protected:
  void SetUp() override { fakecuda::reset(); }
};

// Normalised taps on values of order 1: the fused and the double sums differ by a few units in the
// last place of each of the two passes' sums.
constexpr Tolerance kFusedSums{2e-6f, 2e-6f};

TEST_P(IMFilterCudaTest, IsTheClampToEdgeFilterInTwoTransposingLaunches) {
  const FilterCase& fc = GetParam();
  const Taps taps = makeTaps(static_cast<uint32_t>(fc.kernelLen));
  Planes in(fc.width, fc.height, 0);
  in.fillRandom(5, -1.0f, 2.0f);
  auto src = deviceCopy(in);
  auto tmp = deviceFilled(fc.width, fc.height, 7.0f);
  auto dst = deviceFilled(fc.width, fc.height, 9.0f);
  cudaemu::clearLaunchLog();

  runProcessIMFilterCuda(nullptr, *src, *tmp, *dst, tapsOf(taps, static_cast<uint32_t>(fc.kernelLen)));

  EXPECT_TRUE(closeImages(clampedFilterReference(in, taps, fc.kernelLen), Planes::of(*dst), kFusedSums));
  // Two launches per plane in blocks of 32 x 32, the second over the transposed image.
  const std::vector<cudaemu::GridLaunch> launches = cudaemu::launchLog();
  ASSERT_EQ(launches.size(), 6u);
  const unsigned tilesX = (static_cast<unsigned>(fc.width) + 31) / 32;
  const unsigned tilesY = (static_cast<unsigned>(fc.height) + 31) / 32;
  for (size_t i = 0; i < launches.size(); ++i) {
    const bool transposed = i % 2 == 1;
    EXPECT_EQ(launches[i].block.x, 32u);
    EXPECT_EQ(launches[i].block.y, 32u);
    EXPECT_EQ(launches[i].grid.x, transposed ? tilesY : tilesX);
    EXPECT_EQ(launches[i].grid.y, transposed ? tilesX : tilesY);
  }
  EXPECT_EQ(fakecuda::liveBuffers(), 9u) << "the weights buffer is freed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, IMFilterCudaTest, ::testing::ValuesIn(kCases), caseName<FilterCase>);

// The grain filter filters in place.
TEST(IMFilterCuda, InPlaceEqualsSeparateBuffers) {
  const Taps taps = makeTaps(9);
  Planes in(41, 19, 0);
  in.fillRandom(6, 0.0f, 1.0f);
  auto separate = deviceFilled(41, 19, 0.0f);
  auto inPlace = deviceCopy(in);
  auto src = deviceCopy(in);
  auto tmp = deviceFilled(41, 19, 0.0f);
  runProcessIMFilterCuda(nullptr, *src, *tmp, *separate, tapsOf(taps, 9));
  runProcessIMFilterCuda(nullptr, *inPlace, *tmp, *inPlace, tapsOf(taps, 9));
  EXPECT_TRUE(sameBits(Planes::of(*separate), Planes::of(*inPlace)));
}

// Inside the image the CPU passes and the kernel filter alike; at the left and right edges the CPU
// takes the unfiltered edge pixel for taps outside the image, so h columns there are left out.
TEST(IMFilterCuda, MatchesTheCpuPassesAwayFromTheLeftAndRightEdges) {
  InProcessHost host;
  constexpr uint32_t kLen = 13;
  constexpr int kHalf = kLen / 2;
  const Taps taps = makeTaps(kLen);
  Planes in(53, 29, 0);
  in.fillRandom(8, -0.5f, 1.5f);
  auto cpuIn = PlanarPixelCPU::create(host.effect(), 53, 29, kHalf);
  auto cpuTemp = PlanarPixelCPU::create(host.effect(), 53, 29, kHalf);
  auto cpuOut = PlanarPixelCPU::create(host.effect(), 53, 29, kHalf);
  withBorder(in, kHalf).storeInto(*cpuIn);
  cpuTemp->fillBorderColumns(*cpuIn);
  filterBand(*cpuOut, *cpuTemp, *cpuIn, cpuIn->imageRect(), tapsOf(taps, kLen));

  auto src = deviceCopy(in);
  auto tmp = deviceFilled(53, 29, 0.0f);
  auto dst = deviceFilled(53, 29, 0.0f);
  runProcessIMFilterCuda(nullptr, *src, *tmp, *dst, tapsOf(taps, kLen));

  // Fused against rounded products, and the passes in the other order: a few units in the last
  // place of sums of order 1.
  EXPECT_TRUE(closeImages(Planes::of(*cpuOut), Planes::of(*dst), {3e-6f, 3e-6f}, kHalf));
  EXPECT_FALSE(closeImages(Planes::of(*cpuOut), Planes::of(*dst), {3e-6f, 3e-6f}, 0))
      << "the random edges differ from their neighbours, so the edge columns must differ";
}

// One tap of weight w: each pass multiplies by w, exactly on both back ends.
TEST(IMFilterCuda, SingleTapScalesEachPassExactly) {
  const Taps taps = {std::vector<float>{0.5f}, std::vector<float>{0.25f}, std::vector<float>{2.0f}};
  Planes in(7, 5, 0);
  in.fillRandom(9, -1.0f, 1.0f);
  auto src = deviceCopy(in);
  auto tmp = deviceFilled(7, 5, 0.0f);
  auto dst = deviceFilled(7, 5, 0.0f);
  runProcessIMFilterCuda(nullptr, *src, *tmp, *dst, tapsOf(taps, 1));
  Planes expected = in;
  for (int c = 0; c < 3; ++c)
    for (float& v : expected.data[c]) v = v * taps[c][0] * taps[c][0];
  EXPECT_TRUE(sameBits(expected, Planes::of(*dst)));
}

// Without the weights buffer nothing is launched and dst keeps what it held; the render is told.
TEST(IMFilterCuda, WithoutItsWeightsBufferLaunchesNothing) {
  const Taps taps = makeTaps(5);
  auto src = deviceFilled(9, 9, 1.0f);
  auto tmp = deviceFilled(9, 9, 2.0f);
  auto dst = deviceFilled(9, 9, 3.0f);
  const Planes before = Planes::of(*dst);
  cudaemu::clearLaunchLog();
  fakecuda::reset();
  fakecuda::failNext("cudaMallocAsync", cudaErrorMemoryAllocation);
  TraceCapture trace;
  const DeviceFailureWatch watch;
  runProcessIMFilterCuda(nullptr, *src, *tmp, *dst, tapsOf(taps, 5));
  EXPECT_TRUE(cudaemu::launchLog().empty());
  EXPECT_TRUE(sameBits(before, Planes::of(*dst)));
  EXPECT_EQ(trace.count("Failed to allocate CUDA memory! error = 2"), 1u);
  EXPECT_TRUE(watch.anyFailed());
}

}  // namespace
