// Writes the final planes into the Output image, each pixel's alpha taken from another image
// (the Source): alpha never travels through the planes.
#pragma once

#include "PlanarPixel.h"
#include "ofxsProcessing.h"

class ProcessConvertFromPlanarAlpha : public OFX::ImageProcessor {
 public:
  struct Values {
    PlanarPixel src;               // read
    OFX::Image* dstImage;          // written, not owned
    const OFX::Image* alphaImage;  // read, not owned
  };

  ProcessConvertFromPlanarAlpha(OFX::ImageEffect& effect, const Values& values);
  ~ProcessConvertFromPlanarAlpha() override;
  void processImagesOpenCL() override;

  void multiThreadProcessImages(OfxRectI window) override;

 private:
  const Values values_;
};
