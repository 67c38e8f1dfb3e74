// The end of the halation stage: adds the halation blur back to the image with the stock's
// per-channel gain, blends by the stage amount and encodes the result to Kessa4 code values.
#pragma once

#include <vector>

#include "PlanarPixel.h"
#include "ofxsProcessing.h"

class ProcessRGBAGain : public OFX::ImageProcessor {
 public:
  explicit ProcessRGBAGain(OFX::ImageEffect& effect) : OFX::ImageProcessor(effect) {}
  ~ProcessRGBAGain() override;

  void multiThreadProcessImages(OfxRectI window) override;

  std::vector<float> gain;              // per channel
  const float* encodeLogLUT = nullptr;  // lin-range, 262,144 entries, not owned
  PlanarPixel blur;                     // read
  PlanarPixel target;                   // read and overwritten; blur's layout
  float mix = 1.0f;                     // the stage amount
  OfxRectI srcBounds{0, 0, 0, 0};
};
