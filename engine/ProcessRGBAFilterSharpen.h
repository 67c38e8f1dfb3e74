// The detail sharpen: converts the planar input from the I/O space to Kessa4 code values,
// sharpens it with an unsharp mask over a per-channel Gaussian blur, blends by the stage amount
// and decodes the result to scene-linear values.
#pragma once

#include <cstdint>
#include <vector>

#include "Lut1D.h"
#include "PlanarPixel.h"
#include "ProcessIMFilter.h"
#include "ofxsProcessing.h"

class ProcessRGBAFilterSharpen : public OFX::ImageProcessor {
 public:
  // decodeLogLUT and inputLut are not copied and must outlive the stage.
  ProcessRGBAFilterSharpen(OFX::ImageEffect& effect, const ChannelKernels& kernels,
                           const std::vector<float>& detailSharpScalar, uint16_t kernelLen,
                           const PlanarPixel& input, const PlanarPixel& output, const PlanarPixel& temp,
                           const OfxRectI* srcBounds, const float* decodeLogLUT, const Lut1D* inputLut);
  ~ProcessRGBAFilterSharpen() override;

  void setMix(float amount) { mix = amount; }
  // Converts the whole input before any band filters it, since every band's vertical pass reads
  // rows of its neighbours.
  void preProcess() override;
  void multiThreadProcessImages(OfxRectI window) override;

 private:
  void convertInputShare(const OfxRectI& band);
  void unsharpBand(const OfxRectI& band);

  ChannelKernels kernels;
  std::vector<float> detailSharpScalar;
  uint16_t kernelLen;
  const float* decodeLogLUT;
  const Lut1D* inputLut;
  PlanarPixel input;
  PlanarPixel output;
  PlanarPixel temp;
  float mix = 1.0f;
  OfxRectI srcBounds;
};
