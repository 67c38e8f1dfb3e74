// Per-channel blur of a planar buffer, blended with its input by the stage amount: the detail
// blur and the halation blur of a render.
#pragma once

#include <cstdint>

#include "PlanarPixel.h"
#include "ProcessIMFilter.h"
#include "ofxsProcessing.h"

class ProcessRGBAFilter : public OFX::ImageProcessor {
 public:
  ProcessRGBAFilter(OFX::ImageEffect& effect, const ChannelKernels& kernels, uint16_t kernelLen,
                    const PlanarPixel& input, const PlanarPixel& output, const PlanarPixel& temp,
                    const OfxRectI* srcBounds);
  ~ProcessRGBAFilter() override;

  void setMix(float amount) { mix = amount; }
  void multiThreadProcessImages(OfxRectI window) override;

 private:
  ChannelKernels kernels;
  uint16_t kernelLen;
  PlanarPixel input;
  PlanarPixel output;
  PlanarPixel temp;
  float mix = 1.0f;
  OfxRectI srcBounds;
};

// The blend that ends a detail filter band once output holds the filtered values: mix 1 keeps
// them, mix 0 takes the input instead, and any other amount mixes input and output.
void blendFilteredBand(PlanarPixel& output, const PlanarPixel& input, const OfxRectI& band, float mix);
