// The print look on OpenCL: the GPU form of the shared source, and the CPU path's result wherever
// no value is NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "DetailMath.h"
#include "EngineReference.h"
#include "InProcessHost.h"
#include "LutLookup.h"
#include "OpenClTesting.h"
#include "PrintLookMath.h"
#include "Process3DLUT.h"

namespace {

constexpr int kLutSize = 33;

enum class OutputTable { None, CodeIndexed, LinRange };

Lut1D outputTableOf(OutputTable kind) {
  switch (kind) {
    case OutputTable::CodeIndexed:
      return Lut1D{makeTable(68812, 1.0f), false, false};
    case OutputTable::LinRange:
      return Lut1D{makeTable(262144, 1.0f), true, false};
    case OutputTable::None:
      break;
  }
  return bypassLut();
}

// The kernel's arithmetic in C++: the lower clamp first in both 1D tables.
void gpuLookModel(float* p, const float* cube, const Lut1D& input, const Lut1D& output, float mix) {
  float rgb[3] = {p[0], p[1], p[2]};
  if (!input.bypass)
    for (float& v : rgb) v = pixelmath::lookupCodeIndexedGpu(input.table.data(), v);
  const pixelmath::float3 look = pixelmath::tetrahedralLookup({rgb[0], rgb[1], rgb[2]}, cube, kLutSize);
  const float looked[3] = {look.x, look.y, look.z};
  for (int c = 0; c < 3; ++c) {
    float v = pixelmath::blendMix(rgb[c], looked[c], 1.0f - mix, mix);
    if (!output.bypass)
      v = output.isLinRange ? pixelmath::lookupLinRangeGpu(output.table.data(), v)
                            : pixelmath::lookupCodeIndexedGpu(output.table.data(), v);
    p[c] = v;
  }
}

using LookOpenClParam = std::tuple<OddSize, OutputTable, bool>;

std::string lookCaseName(const LookOpenClParam& param) {
  static const char* const outputs[] = {"noOutput", "codeOutput", "linOutput"};
  return nameOf(std::get<0>(param)) + "_" + outputs[static_cast<int>(std::get<1>(param))] +
         (std::get<2>(param) ? "_input" : "_noInput");
}

class Process3DLUTOpenCLTest : public ::testing::TestWithParam<LookOpenClParam> {};

// NaN is checked apart: the 1D tables read entry 0 for it on the GPU and their last entry on the
// CPU; every other value, infinities included, gives the same bits on both.
TEST_P(Process3DLUTOpenCLTest, IsTheGpuFormAndTheCpuResultForEveryValueButNaN) {
  OpenClQueue queue;
  REQUIRE_OPENCL(queue);
  InProcessHost host;
  const auto [size, outputKind, withInput] = GetParam();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> cube(kLutSize * kLutSize * kLutSize * 3);
  for (float& v : cube) v = unit(rng);
  const Lut1D input = withInput ? Lut1D{makeTable(68812, 1.0f), false, false} : bypassLut();
  const Lut1D output = outputTableOf(outputKind);
  testhost::Image source = randomImage(size.width, size.height, 61);
  const float mix = 0.7f;

  testhost::Image gpuImage = source;
  DeviceBuffer buffer(queue, gpuImage.byteCount(), gpuImage.data());
  auto gpuWrapped = host.wrap(gpuImage, buffer.mem());
  const OfxRectI frame{0, 0, size.width, size.height};
  auto valuesFor = [&](OFX::Image* image) {
    return Process3DLUT::Values{.lut3d = cube.data(),
                                .lutSize = kLutSize,
                                .dstImage = image,
                                .mix = mix,
                                .lut1d = &output,
                                .lut1din = &input};
  };
  Process3DLUT gpuStage(host.effect(), valuesFor(gpuWrapped.get()));
  runStageOpenCl(gpuStage, frame, queue);
  buffer.read(gpuImage.data(), gpuImage.byteCount());

  testhost::Image model = source;
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) gpuLookModel(model.pixel(x, y), cube.data(), input, output, mix);
  EXPECT_TRUE(sameBits(model, gpuImage));

  testhost::Image cpuImage = source;
  auto cpuWrapped = host.wrap(cpuImage);
  Process3DLUT cpuStage(host.effect(), valuesFor(cpuWrapped.get()));
  runStage(cpuStage, frame);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) {
      const float* in = source.pixel(x, y);
      if (std::isnan(in[0]) || std::isnan(in[1]) || std::isnan(in[2])) {
        // Without tables a NaN is 0 to the tetrahedral lookup on both back ends and stays NaN
        // through the blend; with one, each back end reads its own end of the table.
        for (int c = 0; c < 4; ++c) {
          cpuImage.pixel(x, y)[c] = 0.0f;
          gpuImage.pixel(x, y)[c] = 0.0f;
        }
      }
    }
  EXPECT_TRUE(sameBits(cpuImage, gpuImage));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Process3DLUTOpenCLTest,
                         ::testing::Combine(::testing::ValuesIn(kOddSizes),
                                            ::testing::Values(OutputTable::None, OutputTable::CodeIndexed,
                                                              OutputTable::LinRange),
                                            ::testing::Bool()),
                         [](const auto& info) { return lookCaseName(info.param); });

// The clamp of each back end side by side: only NaN tells them apart.
TEST(Process3DLUTOpenCLForms, OnlyNaNReadsDifferentEntries) {
  const std::vector<float> table = makeTable(68812, 1.0f);
  for (float v : {-std::numeric_limits<float>::infinity(), -1.0f, 0.0f, 0.5f, 1.05f, 2.0f,
                  std::numeric_limits<float>::infinity()})
    EXPECT_EQ(pixelmath::lookupCodeIndexedCpu(table.data(), v),
              pixelmath::lookupCodeIndexedGpu(table.data(), v));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(pixelmath::lookupCodeIndexedCpu(table.data(), nan), table[68811]);
  EXPECT_EQ(pixelmath::lookupCodeIndexedGpu(table.data(), nan), table[0]);
}

}  // namespace
