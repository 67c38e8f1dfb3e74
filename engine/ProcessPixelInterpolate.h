// Gate weave: every frame the picture is shifted by a fraction of a pixel and magnified very
// slightly about its centre, resampled with a Lanczos filter of radius 3.
#pragma once

#include <cstdint>

#include "PlanarPixel.h"
#include "ofxsProcessing.h"

class ProcessPixelInterpolate : public OFX::ImageProcessor {
 public:
  // src and dst share one layout; weave is the amount (0 to 1), the amplitudes scale it per axis.
  ProcessPixelInterpolate(OFX::ImageEffect& effect, const PlanarPixel& src, const PlanarPixel& dst,
                          uint64_t frameIdx, float weave, float amplitudeX, float amplitudeY,
                          const OfxRectI& srcBounds);
  ~ProcessPixelInterpolate() override;

  void multiThreadProcessImages(OfxRectI window) override;

 private:
  PlanarPixel src;
  PlanarPixel dst;
  uint64_t frameIdx;
  float weave;
  float amplitudeX;
  float amplitudeY;
  OfxRectI srcBounds;
};
