#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "EngineReference.h"
#include "InProcessHost.h"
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
