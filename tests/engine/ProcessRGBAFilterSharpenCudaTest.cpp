// The detail sharpen on the emulated CUDA back end against its CPU path, for every kind of input
// table and amount.
#include <gtest/gtest.h>

#include "CudaStageTesting.h"
#include "EngineReference.h"
#include "InProcessHost.h"
#include "LutLookup.h"
#include "ProcessRGBAFilterSharpen.h"

namespace {

constexpr int kW = 43;
constexpr int kH = 21;
constexpr uint32_t kLen = 9;
constexpr int kHalf = kLen / 2;
constexpr OfxRectI kWindow{0, 0, kW, kH};

enum class Input { Bypass, CodeIndexed, LinRange };

struct SharpenCase {
  const char* name;
  Input input;
  float mix;
};

std::ostream& operator<<(std::ostream& os, const SharpenCase& c) {
  return os << c.name;
}

const SharpenCase kCases[] = {{"BypassMix1", Input::Bypass, 1.0f},
                              {"CodeIndexedHalf", Input::CodeIndexed, 0.5f},
                              {"LinRangeMix1", Input::LinRange, 1.0f},
                              {"LinRangeMix0", Input::LinRange, 0.0f}};

Lut1D inputTable(Input input) {
  switch (input) {
    case Input::CodeIndexed:
      return {makeTable(pixelmath::kCodeIndexedEntries, 0.9f), false, false};
    case Input::LinRange:
      return {makeTable(pixelmath::kLinRangeEntries, 1.0f), true, false};
    case Input::Bypass:
      break;
  }
  return bypassLut();
}

using SharpenCudaTest = CudaStageTest<SharpenCase>;

TEST_P(SharpenCudaTest, MatchesTheCpuPathAwayFromTheEdgeColumns) {
  const SharpenCase& sc = GetParam();
  const Taps taps = makeTaps(kLen);
  const Lut1D inputLut = inputTable(sc.input);
  const std::vector<float> decode = makeTable(pixelmath::kCodeIndexedEntries, 3.0f);
  // Code values for the code-indexed tables, linear values for the lin-range one.
  Planes in(kW, kH, 0);
  in.fillRandom(12, -0.05f, sc.input == Input::LinRange ? 40.0f : 1.1f);
  const auto values = [&](const PlanarPixel& input, const PlanarPixel& output, const PlanarPixel& temp) {
    return ProcessRGBAFilterSharpen::Values{tapsOf(taps, kLen),
                                            {0.6f, 1.1f, 0.0f},
                                            decode.data(),
                                            &inputLut,
                                            input,
                                            output,
                                            temp,
                                            kWindow,
                                            sc.mix};
  };

  auto cpuIn = hostCopy(host.effect(), in, kHalf);
  auto cpuTemp = hostCopy(host.effect(), in, kHalf);
  auto cpuOut = hostCopy(host.effect(), in, kHalf);
  ProcessRGBAFilterSharpen cpu(host.effect(), values(*cpuIn, *cpuOut, *cpuTemp));
  runStage(cpu, kWindow);

  auto input = deviceCopy(in);
  auto temp = deviceFilled(kW, kH, 0.0f);
  auto output = deviceFilled(kW, kH, 0.0f);
  ProcessRGBAFilterSharpen gpu(host.effect(), values(*input, *output, *temp));
  runOnCuda(gpu, kWindow);

  // Both convert the input alike: the lin-range lookup's fused interpolation on CUDA differs in the
  // last place of values of order 1.
  EXPECT_TRUE(closeImages(imageOf(*cpuIn), imageOf(*input), {1e-6f, 1e-6f}));
  // The output is a code-indexed entry of the decode table: a last-place difference of the fused
  // filter, unsharp mask and blend can move a value across an entry boundary, one step of the table
  // (at most 3 x 1.5 / 68811, under 7e-5) apart. Within h columns of the left and right edges the
  // CPU filters its unfiltered edge pixels.
  EXPECT_TRUE(closeImages(imageOf(*cpuOut), imageOf(*output), {7e-5f, 0.0f}, kHalf));
}

INSTANTIATE_TEST_SUITE_P(Tables, SharpenCudaTest, ::testing::ValuesIn(kCases), caseName<SharpenCase>);

}  // namespace
