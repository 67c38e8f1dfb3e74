// The grain noise on OpenCL: the same numbers as the CPU path, bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "InProcessHost.h"
#include "OpenClTesting.h"
#include "ProcessDrivingNoise.h"

namespace {

// A strictly increasing axis and a grain model of random segments, some reaching below 0.002.
struct GrainModel {
  GrainModel() : domain(128) {
    std::mt19937 engine(77);
    std::uniform_real_distribution<float> slopes(-0.05f, 0.05f), intercepts(-0.01f, 0.03f);
    for (size_t i = 0; i < domain.size(); ++i) domain[i] = 0.0005f + static_cast<float>(i) / 127.5f;
    for (int c = 0; c < 3; ++c)
      for (size_t i = 0; i < domain.size(); ++i) {
        slope[c].push_back(slopes(engine));
        intercept[c].push_back(intercepts(engine));
      }
  }
  std::vector<float> domain;
  std::vector<float> slope[3];
  std::vector<float> intercept[3];
};

using NoiseOpenClParam = std::tuple<OddSize, uint64_t>;

class DrivingNoiseOpenCLTest : public ::testing::TestWithParam<NoiseOpenClParam> {};

// The kernel evaluates the shared per-pixel source with contraction off, as the CPU does, so the
// random numbers, their amplitude and the coupling agree bit for bit, also for driving values that
// are not numbers, infinite, or beyond either end of the axis.
TEST_P(DrivingNoiseOpenCLTest, NoiseIsBitIdenticalToTheCpu) {
  OpenClQueue queue;
  REQUIRE_OPENCL(queue);
  InProcessHost host;
  const auto [size, frame] = GetParam();
  const GrainModel model;
  Planes driving(size.width, size.height, 2);
  driving.fillRandom(51, -0.1f, 1.2f);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            0.0005f,
                            1.0f,
                            7.0f};
  for (int i = 0; i < static_cast<int>(std::size(specials)) && i < size.width * size.height; ++i)
    driving.at(i % 3, i % size.width, i / size.width) = specials[i];
  Planes stale(size.width, size.height, 2);
  stale.fillRandom(52, -5.0f, 5.0f);
  const OfxRectI frameRect{0, 0, size.width, size.height};
  auto valuesFor = [&](const PlanarPixel& in, const PlanarPixel& out) {
    return ProcessDrivingNoise::Values{
        .domain = model.domain.data(),
        .domainSize = static_cast<int>(model.domain.size()),
        .slope = {model.slope[0].data(), model.slope[1].data(), model.slope[2].data()},
        .intercept = {model.intercept[0].data(), model.intercept[1].data(), model.intercept[2].data()},
        .meanIntraCorrelation = {{0.3f, -0.2f, 0.45f}},
        .driving = in,
        .noise = out,
        .frameIdx = frame,
        .srcBounds = frameRect};
  };

  DevicePlanes gpuDriving(queue, driving), gpuNoise(queue, stale);
  ProcessDrivingNoise gpuStage(host.effect(), valuesFor(gpuDriving.view(), gpuNoise.view()));
  runStageOpenCl(gpuStage, frameRect, queue);

  auto cpuDriving = cpuBufferOf(host.effect(), driving);
  auto cpuNoise = cpuBufferOf(host.effect(), stale);
  ProcessDrivingNoise cpuStage(host.effect(), valuesFor(*cpuDriving, *cpuNoise));
  runStage(cpuStage, frameRect);
  EXPECT_TRUE(sameBits(imageArea(Planes::of(*cpuNoise)), gpuNoise.read()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DrivingNoiseOpenCLTest,
                         ::testing::Combine(::testing::ValuesIn(kOddSizes),
                                            ::testing::Values(uint64_t{0}, uint64_t{12},
                                                              (uint64_t{1} << 32) + 12)),
                         [](const auto& info) {
                           return nameOf(std::get<0>(info.param)) + "_frame" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
