#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "DetailMath.h"
#include "EngineReference.h"
#include "InProcessHost.h"
#include "LutLookup.h"
#include "OpenClTesting.h"
#include "ProcessRGBAGain.h"

namespace {

constexpr int kWidth = 301;
constexpr int kHeight = 223;
constexpr int kBorder = 3;
constexpr OfxRectI kSrcBounds{-5, 4, -5 + kWidth, 4 + kHeight};
constexpr float kInf = std::numeric_limits<float>::infinity();

// Values the encoding must clamp: NaN, both infinities, negatives, the last lin-range position
// (469 x 262142 / 262143) and beyond.
const float kSpecialValues[] = {
    std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, -1.0f, -0.0f, 0.0f, 468.99823f, 469.0f, 1e6f};

using GainParam = std::tuple<unsigned, float>;

class RGBAGainTest : public ::testing::TestWithParam<GainParam> {};

TEST_P(RGBAGainTest, AddsTheBlurBackMixesAndEncodesEveryPixelOfTheWindow) {
  const auto [cpus, mix] = GetParam();
  InProcessHost host(cpus);
  Planes blur(kWidth, kHeight, kBorder);
  Planes target(kWidth, kHeight, kBorder);
  blur.fillRandom(31, -0.5f, 40.0f);
  target.fillRandom(32, -0.5f, 40.0f);
  for (int c = 0; c < 3; ++c)
    for (int x = 0; x < static_cast<int>(std::size(kSpecialValues)); ++x)
      target.at(c, x, 7) = kSpecialValues[x];
  auto blurBuffer = PlanarPixelCPU::create(host.effect(), kWidth, kHeight, kBorder);
  auto targetBuffer = PlanarPixelCPU::create(host.effect(), kWidth, kHeight, kBorder);
  blur.storeInto(*blurBuffer);
  target.storeInto(*targetBuffer);
  const std::vector<float> encode = makeTable(262144, 1.0f);

  const float gain[3] = {0.0f, 0.35f, 2.0f};
  ProcessRGBAGain stage(host.effect(), {.gain = {gain[0], gain[1], gain[2]},
                                        .encodeLogLUT = encode.data(),
                                        .blur = *blurBuffer,
                                        .target = *targetBuffer,
                                        .srcBounds = kSrcBounds,
                                        .mix = mix});
  runStage(stage, kSrcBounds);

  Planes expected = target;
  const float keep = 1.0f - mix;
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const float g = gain[c];
        const float t = target.at(c, x, y);
        const float added = g * blur.at(c, x, y);
        const float mean = (added + t) / (g + 1.0f);
        const float mixed = mean * mix;
        const float kept = t * keep;
        expected.at(c, x, y) = linRangeReference(encode, mixed + kept);
      }
  // The border takes the encoded edges, for the gate weave's taps past the edge.
  extendEdgesReference(expected);
  EXPECT_TRUE(sameBits(expected, *targetBuffer));
  EXPECT_TRUE(sameBits(blur, *blurBuffer));
}

INSTANTIATE_TEST_SUITE_P(Stage, RGBAGainTest,
                         ::testing::Combine(::testing::Values(1u, 16u), ::testing::Values(0.0f, 0.5f, 1.0f)));

// At mix 1 an infinite target would meet a weight of 0 and turn into NaN, so half and half here.
TEST(RGBAGainEdgeTest, ClampedValuesReadTheTableEnds) {
  InProcessHost host(1);
  const int count = static_cast<int>(std::size(kSpecialValues));
  auto blur = PlanarPixelCPU::create(host.effect(), count, 1, 0);
  auto target = PlanarPixelCPU::create(host.effect(), count, 1, 0);
  for (int c = 0; c < 3; ++c)
    for (int x = 0; x < count; ++x) {
      blur->cpuPlane(c)[x] = 0.0f;
      target->cpuPlane(c)[x] = kSpecialValues[x];
    }
  std::vector<float> encode(262144);
  for (size_t i = 0; i < encode.size(); ++i) encode[i] = static_cast<float>(i);

  const OfxRectI bounds{0, 0, count, 1};
  ProcessRGBAGain stage(host.effect(), {.gain = {0.0f, 0.0f, 0.0f},
                                        .encodeLogLUT = encode.data(),
                                        .blur = *blur,
                                        .target = *target,
                                        .srcBounds = bounds,
                                        .mix = 0.5f});
  runStage(stage, bounds);

  const float entries[] = {262142, 262142, 0, 0, 0, 0, 262142, 262142, 262142};
  for (int x = 0; x < count; ++x)
    EXPECT_EQ(target->cpuPlane(0)[x], entries[x]) << "value " << kSpecialValues[x];
}

}  // namespace

namespace {

class RGBAGainOpenCLTest : public ::testing::TestWithParam<std::tuple<OddSize, float>> {};

// The kernel is exactly the GPU form of the shared source (the host's reciprocal of gain + 1, the
// fused mix, the reciprocal of 469, the lower clamp first). Against the CPU: positions agree within
// a few units in the last place, far less than a quarter of an entry, so the interpolated values
// differ by less than a quarter of the table's largest step. A mix that comes out NaN (a NaN
// target, or an infinite one weighted by 0) reads entry 0 on the GPU and the last position on the
// CPU.
TEST_P(RGBAGainOpenCLTest, IsTheGpuFormAndMatchesTheCpuUpToAQuarterOfATableStep) {
  OpenClQueue queue;
  REQUIRE_OPENCL(queue);
  InProcessHost host;
  const auto [size, mix] = GetParam();
  Planes blur(size.width, size.height, 0), target(size.width, size.height, 0);
  blur.fillRandom(31, -0.5f, 40.0f);
  target.fillRandom(32, -0.5f, 40.0f);
  for (int i = 0; i < static_cast<int>(std::size(kSpecialValues)) && i < size.width * size.height; ++i)
    target.at(i % 3, i % size.width, i / size.width) = kSpecialValues[i];
  const std::vector<float> encode = makeTable(262144, 1.0f);
  const float gain[3] = {0.0f, 0.35f, 2.0f};
  const OfxRectI frame{0, 0, size.width, size.height};
  auto valuesFor = [&](const PlanarPixel& b, const PlanarPixel& t) {
    return ProcessRGBAGain::Values{.gain = {gain[0], gain[1], gain[2]},
                                   .encodeLogLUT = encode.data(),
                                   .blur = b,
                                   .target = t,
                                   .srcBounds = frame,
                                   .mix = mix};
  };
  DevicePlanes gpuBlur(queue, blur), gpuTarget(queue, target);
  ProcessRGBAGain gpuStage(host.effect(), valuesFor(gpuBlur.view(), gpuTarget.view()));
  runStageOpenCl(gpuStage, frame, queue);
  const Planes gpu = gpuTarget.read();

  Planes model = target;
  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < model.data[c].size(); ++i) {
      const float divisor = 1.0f / (gain[c] + 1.0f);
      const float mixed = pixelmath::halationAddBackGpu(target.data[c][i], blur.data[c][i], gain[c], divisor,
                                                        mix, 1.0f - mix);
      model.data[c][i] = pixelmath::lookupLinRangeReciprocalGpu(encode.data(), mixed);
    }
  EXPECT_TRUE(sameBits(model, gpu));

  auto cpuBlur = cpuBufferOf(host.effect(), blur);
  auto cpuTarget = cpuBufferOf(host.effect(), target);
  ProcessRGBAGain cpuStage(host.effect(), valuesFor(*cpuBlur, *cpuTarget));
  runStage(cpuStage, frame);
  Planes cpu = Planes::of(*cpuTarget);
  float largestStep = 0.0f;
  for (size_t i = 1; i < encode.size(); ++i)
    largestStep = std::max(largestStep, std::fabs(encode[i] - encode[i - 1]));
  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < cpu.data[c].size(); ++i)
      if (std::isnan(
              pixelmath::halationAddBackCpu(target.data[c][i], blur.data[c][i], gain[c], mix, 1.0f - mix))) {
        EXPECT_EQ(cpu.data[c][i], encode[262142]);
        EXPECT_EQ(gpu.data[c][i], encode[0]);
        cpu.data[c][i] = gpu.data[c][i];
      }
  EXPECT_TRUE(within(cpu, gpu, 0.25f * largestStep, "positions a few units in the last place apart"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RGBAGainOpenCLTest,
                         ::testing::Combine(::testing::ValuesIn(kOddSizes),
                                            ::testing::Values(0.0f, 0.5f, 1.0f)),
                         [](const auto& info) {
                           return nameOf(std::get<0>(info.param)) + "_mix" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param) * 10.0f));
                         });

// The add-back of each back end side by side: dividing by gain + 1 and multiplying by its
// reciprocal, with the mix fused, part in the last place for these values.
TEST(RGBAGainOpenCLForms, GpuAddBackDiffersFromTheCpuInTheLastPlace) {
  const float gain = 0.35f, target = 0.37f, blur = 2.6f, mix = 0.8f;
  const float cpu = pixelmath::halationAddBackCpu(target, blur, gain, mix, 1.0f - mix);
  const float gpu = pixelmath::halationAddBackGpu(target, blur, gain, 1.0f / (gain + 1.0f), mix, 1.0f - mix);
  EXPECT_NE(cpu, gpu);
  EXPECT_NEAR(cpu, gpu, 4.0f * std::numeric_limits<float>::epsilon() * std::fabs(cpu));
}

}  // namespace
