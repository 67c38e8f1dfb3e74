// Writes the final planes into the Output image, each pixel's alpha taken from another image
// (the Source): alpha never travels through the planes.
#pragma once

#include "PlanarPixel.h"
#include "ofxsProcessing.h"

class ProcessConvertFromPlanarAlpha : public OFX::ImageProcessor {
 public:
  ProcessConvertFromPlanarAlpha(OFX::ImageEffect& effect, const PlanarPixel& planar, OFX::Image* dstImage,
                                OFX::Image* alphaImage);
  ~ProcessConvertFromPlanarAlpha() override;

  void multiThreadProcessImages(OfxRectI window) override;

 private:
  PlanarPixel src;
  OFX::Image* dstImage;    // written, not owned
  OFX::Image* alphaImage;  // read, not owned
};
