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

#ifdef EMULSIA_WITH_CUDA
  // The whole stage on the host's CUDA stream; defined beside its kernels.
  void processImagesCUDA() override;
#endif

 private:
  const Values values_;
};
