// A grain model for the noise stage's GPU tests: an increasing axis over the code values and a
// line of random slope and intercept for each segment, every amplitude above the 0.002 floor.
#pragma once

#include <random>
#include <vector>

#include "ProcessDrivingNoise.h"

struct GrainModel {
  static constexpr int kAxis = 128;

  // slopeScale 0 gives flat curves: the amplitude is then the intercept alone.
  explicit GrainModel(float slopeScale) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < kAxis; ++i) domain.push_back(0.0005f + static_cast<float>(i) / (kAxis - 1));
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < kAxis; ++i) {
        slope[c].push_back(slopeScale * (unit(rng) - 0.5f));
        intercept[c].push_back(0.003f + 0.05f * unit(rng));
      }
  }

  ProcessDrivingNoise::Values values(const MeanIntraCorrelation& correlation, const PlanarPixel& driving,
                                     const PlanarPixel& noise, uint64_t frame,
                                     const OfxRectI& srcBounds) const {
    return {domain.data(),
            kAxis,
            {slope[0].data(), slope[1].data(), slope[2].data()},
            {intercept[0].data(), intercept[1].data(), intercept[2].data()},
            correlation,
            driving,
            noise,
            frame,
            srcBounds};
  }

  std::vector<float> domain;
  std::vector<float> slope[3];
  std::vector<float> intercept[3];
};
