// Grain filter: shapes the noise of ProcessDrivingNoise with the stock's per-channel separable
// filter, in place, and adds it by the grain amount to the target image.
#pragma once

#include "PlanarPixel.h"
#include "ProcessIMFilter.h"
#include "ofxsProcessing.h"

class ProcessFilterNoise : public OFX::ImageProcessor {
 public:
  // noise is filtered in place through temp; all three buffers share one layout.
  ProcessFilterNoise(OFX::ImageEffect& effect, const ChannelKernels& kernels, const PlanarPixel& noise,
                     const PlanarPixel& temp, const PlanarPixel& target, const OfxRectI& srcBounds);
  ~ProcessFilterNoise() override;

  void setMix(float amount) { mix = amount; }

  // Vertical pass of every band, finished before any band's horizontal pass overwrites rows
  // that a neighbouring band's vertical pass reads.
  void preProcess() override;
  // Horizontal pass and accumulation of one band.
  void multiThreadProcessImages(OfxRectI window) override;

 private:
  uint32_t tapCount() const { return static_cast<uint32_t>(kernels[0].size()); }
  void accumulate(const OfxRectI& rect) const;

  ChannelKernels kernels;
  PlanarPixel noise;
  PlanarPixel temp;
  PlanarPixel target;
  OfxRectI srcBounds;
  float mix = 1.0f;
};
