// The print look on the emulated CUDA back end against its CPU path: the same arithmetic on every
// back end (the tetrahedral lookup fuses alike), so finite pixels agree bit for bit; NaN differs
// only in the 1D lookups' clamp order.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "CudaEmulation.h"
#include "CudaStageTesting.h"
#include "DeviceFailures.h"
#include "EngineReference.h"
#include "FakeCudaRuntime.h"
#include "InProcessHost.h"
#include "LutLookup.h"
#include "Process3DLUT.h"

namespace {

constexpr int kW = 65;
constexpr int kH = 7;
constexpr int kN = 33;
constexpr OfxRectI kWindow{0, 0, kW, kH};

std::vector<float> randomCube() {
  std::mt19937 rng(41);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> cube(3 * kN * kN * kN);
  for (float& v : cube) v = unit(rng);
  return cube;
}

enum class Table { Bypass, CodeIndexed, LinRange };

Lut1D tableOf(Table kind) {
  switch (kind) {
    case Table::CodeIndexed:
      return {makeTable(pixelmath::kCodeIndexedEntries, 1.0f), false, false};
    case Table::LinRange:
      return {makeTable(pixelmath::kLinRangeEntries, 1.0f), true, false};
    case Table::Bypass:
      break;
  }
  return bypassLut();
}

struct LookCase {
  const char* name;
  Table input;
  Table output;
  float mix;
};

std::ostream& operator<<(std::ostream& os, const LookCase& c) {
  return os << c.name;
}

const LookCase kCases[] = {{"NoTables", Table::Bypass, Table::Bypass, 1.0f},
                           {"CodeIndexedBoth", Table::CodeIndexed, Table::CodeIndexed, 0.5f},
                           {"LinRangeOutput", Table::CodeIndexed, Table::LinRange, 0.8f},
                           {"OutputOnly", Table::Bypass, Table::CodeIndexed, 0.0f}};

bool finitePixel(const float* p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

class Process3DLUTCudaTest : public CudaStageTest<LookCase> {
 protected:
  // The image graded on both back ends; `cpuIn` may differ from the GPU's input where a case says.
  void grade(testhost::Image& cpuIn, testhost::Image& gpuIn) {
    const LookCase& lc = GetParam();
    const std::unique_ptr<OFX::Image> cpuImage = host.wrap(cpuIn);
    Process3DLUT cpu(host.effect(), {cube.data(), kN, cpuImage.get(), lc.mix, &output, &input});
    runStage(cpu, kWindow);
    const std::unique_ptr<OFX::Image> gpuImage = host.wrap(gpuIn);
    Process3DLUT gpu(host.effect(), {cube.data(), kN, gpuImage.get(), lc.mix, &output, &input});
    runOnCuda(gpu, kWindow);
  }

  const std::vector<float> cube = randomCube();
  const Lut1D input = tableOf(GetParam().input);
  const Lut1D output = tableOf(GetParam().output);
};

TEST_P(Process3DLUTCudaTest, FinitePixelsAgreeBitForBit) {
  const testhost::Image source = randomImage(kW, kH, 42);
  testhost::Image cpuOut = source;
  testhost::Image gpuOut = source;
  grade(cpuOut, gpuOut);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (!finitePixel(source.pixel(x, y))) continue;
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(bitsOf(cpuOut.pixel(x, y)[c]), bitsOf(gpuOut.pixel(x, y)[c]))
            << "first failing pixel (" << x << ", " << y << ") component " << c;
    }
}

// The kernels clamp a 1D position from below first, so a NaN reads entry 0, where the CPU reads
// the last entry: through an input table, a NaN component grades as a negative one does on the
// CPU, which reads entry 0 under both orders. Infinities clamp alike on every back end.
TEST_P(Process3DLUTCudaTest, NaNReadsTheFirstEntryOfTheInputTable) {
  if (GetParam().input == Table::Bypass) GTEST_SKIP() << "no input table for a NaN to read";
  const testhost::Image source = randomImage(kW, kH, 43);
  testhost::Image cpuOut = source;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::isnan(cpuOut.pixel(x, y)[c])) cpuOut.pixel(x, y)[c] = -1.0f;
  testhost::Image gpuOut = source;
  grade(cpuOut, gpuOut);
  EXPECT_TRUE(sameBits(cpuOut, gpuOut));
}

INSTANTIATE_TEST_SUITE_P(Tables, Process3DLUTCudaTest, ::testing::ValuesIn(kCases), caseName<LookCase>);

// A 1D table that cannot be had reaches the kernel as none, like a bypass table; without the 3D
// table nothing runs and the image keeps its values. Either way the render is told.
TEST(Process3DLUTCuda, MissingTablesAreSkippedOrStopTheLaunch) {
  InProcessHost host;
  const std::vector<float> cube = randomCube();
  const Lut1D table = tableOf(Table::CodeIndexed);
  const Lut1D none = bypassLut();
  const testhost::Image source = randomImage(kW, kH, 44);
  // Uploads in order: the 3D table, then the output table.
  enum Upload { kCube = 1, kOutputTable = 2 };
  for (const Upload failing : {kCube, kOutputTable}) {
    testhost::Image expected = source;
    if (failing == kOutputTable) {
      const std::unique_ptr<OFX::Image> reference = host.wrap(expected);
      Process3DLUT bypassed(host.effect(), {cube.data(), kN, reference.get(), 0.5f, &none, &none});
      runOnCuda(bypassed, kWindow);
    }
    testhost::Image graded = source;
    const std::unique_ptr<OFX::Image> image = host.wrap(graded);
    Process3DLUT gpu(host.effect(), {cube.data(), kN, image.get(), 0.5f, &table, &none});
    fakecuda::reset();
    fakecuda::failCall("cudaMallocAsync", failing, cudaErrorMemoryAllocation);
    cudaemu::clearLaunchLog();
    const DeviceFailureWatch watch;
    runOnCuda(gpu, kWindow);
    EXPECT_EQ(cudaemu::launchLog().size(), failing == kCube ? 0u : 1u);
    EXPECT_TRUE(sameBits(expected, graded)) << "failing upload " << failing;
    EXPECT_TRUE(watch.anyFailed());
  }
}

}  // namespace
