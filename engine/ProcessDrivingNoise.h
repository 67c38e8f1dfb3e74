// Grain noise: one random value per pixel and channel, scaled by the negative stock's grain
// curve at the pixel's code value and coupled across the channels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "PlanarPixel.h"
#include "ofxsProcessing.h"

// Coupling weights of the grain noise: val[0] between R and G, val[1] between G and B, val[2]
// between R and B.
struct MeanIntraCorrelation {
  float val[3];
};

class ProcessDrivingNoise : public OFX::ImageProcessor {
 public:
  // slope and intercept hold, per channel, one grain-curve segment for each entry of domain.
  ProcessDrivingNoise(OFX::ImageEffect& effect, const std::vector<float>& domain,
                      const std::array<std::vector<float>, 3>& slope,
                      const std::array<std::vector<float>, 3>& intercept,
                      const MeanIntraCorrelation& meanIntraCorrelation, const PlanarPixel& driving,
                      const PlanarPixel& noise, uint64_t frameIdx, const OfxRectI& srcBounds);
  ~ProcessDrivingNoise() override;

  void multiThreadProcessImages(OfxRectI window) override;

 private:
  void drawScaledNoise(const OfxRectI& rect) const;
  void coupleChannels(const OfxRectI& rect) const;

  std::vector<float> domain;
  std::array<std::vector<float>, 3> slope;
  std::array<std::vector<float>, 3> intercept;
  MeanIntraCorrelation meanIntraCorrelation;
  PlanarPixel driving;
  PlanarPixel noise;
  uint64_t frameIdx;
  OfxRectI srcBounds;
};
