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

// One channel's grain curve: a line per segment of the strictly increasing axis.
struct GrainCurve {
  const float* domain;
  int size;
  const float* slope;
  const float* intercept;
  bool differencesMayRoundAlike;  // whether the segment search may ever step back
};

class ProcessDrivingNoise : public OFX::ImageProcessor {
 public:
  // The grain model is copied; the buffers are views.
  struct Values {
    const float* domain;  // the grain axis: domainSize strictly increasing code values
    int domainSize;
    const float* slope[3];      // per channel, one grain-curve segment per axis entry
    const float* intercept[3];  // likewise
    MeanIntraCorrelation meanIntraCorrelation;
    PlanarPixel driving;  // read
    PlanarPixel noise;    // written
    uint64_t frameIdx;
    OfxRectI srcBounds;
  };

  ProcessDrivingNoise(OFX::ImageEffect& effect, const Values& values);
  ~ProcessDrivingNoise() override;
  void processImagesOpenCL() override;

  void multiThreadProcessImages(OfxRectI window) override;
  // The grain filter's vertical pass reads the noise past the top and bottom edges.
  void postProcess() override;

#ifdef EMULSIA_WITH_CUDA
  // The whole stage on the host's CUDA stream; defined beside its kernels.
  void processImagesCUDA() override;
#endif

 private:
  const Values values_;
  const std::vector<float> domain_;
  const std::array<std::vector<float>, 3> slope_;
  const std::array<std::vector<float>, 3> intercept_;
  const bool roundAlike_;
};
