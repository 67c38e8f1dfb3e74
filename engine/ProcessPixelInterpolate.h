// Gate weave: every frame the picture is shifted by a fraction of a pixel, by amounts taken from
// two fixed tables indexed by the frame number, and magnified very slightly about its centre,
// resampled with a Lanczos filter of radius 3.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PlanarPixel.h"
#include "WeaveMath.h"
#include "ofxsProcessing.h"

constexpr std::size_t kGateWeaveFrames = 240;

// Entry f displaces the sampling centre of every frame congruent to f modulo 240, in pixels at
// a weave amount and an amplitude of 1.
extern const std::array<float, kGateWeaveFrames> gateWeaveX;
extern const std::array<float, kGateWeaveFrames> gateWeaveY;

// Sampling centre of a frame in image coordinates, and the CPU's magnification: the reciprocal
// of the GPU kernels' zoom factor, which the CPU path divides by instead of multiplying.
struct WeaveGeometry {
  float xCenter;
  float yCenter;
  float zoom;
};

// w and h are the image size (border excluded) of the planes being resampled.
WeaveGeometry cpuWeaveGeometry(uint64_t frameIdx, float weave, float amplitudeX, float amplitudeY, float w,
                               float h);

// The Lanczos taps along one axis for a run of sample positions: tap k of position p at
// [k x positions + p], its weight and its element offset into the padded plane.
struct WeaveTaps {
  static constexpr int kTaps = 2 * pixelmath::kLanczosRadius + 1;
  float weightOf(int k, uint32_t p) const { return weight[static_cast<size_t>(k) * positions + p]; }
  int32_t offsetOf(int k, uint32_t p) const { return offset[static_cast<size_t>(k) * positions + p]; }

  std::vector<float> weight;
  std::vector<int32_t> offset;
  uint32_t positions = 0;
};

// The same centre for the GPU kernels, with the zoom factor by which they multiply a pixel's
// offset from the image centre.
struct KernelWeaveGeometry {
  float xCenter;
  float yCenter;
  float zoomFactor;
};

KernelWeaveGeometry kernelWeaveGeometry(uint64_t frameIdx, float weave, float amplitudeX, float amplitudeY,
                                        float w, float h);

class ProcessPixelInterpolate : public OFX::ImageProcessor {
 public:
  // src and dst share one layout; weave is the amount (0 to 1), the amplitudes scale it per axis.
  struct Values {
    PlanarPixel src;  // read, its border included
    PlanarPixel dst;  // written
    uint64_t frameIdx;
    float weave;
    float amplitudeX;
    float amplitudeY;
    OfxRectI srcBounds;
  };

  ProcessPixelInterpolate(OFX::ImageEffect& effect, const Values& values);
  ~ProcessPixelInterpolate() override;
  void processImagesOpenCL() override;

  void multiThreadProcessImages(OfxRectI window) override;

#ifdef EMULSIA_WITH_CUDA
  // The whole stage on the host's CUDA stream; defined beside its kernels.
  void processImagesCUDA() override;
#endif

 private:
  const Values values_;
};
