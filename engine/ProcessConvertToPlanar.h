// The first stage of a render: red, green and blue of the Source image into the three planes.
#pragma once

#include "PlanarPixel.h"
#include "ofxsProcessing.h"

class ProcessConvertToPlanar : public OFX::ImageProcessor {
 public:
  struct Values {
    const OFX::Image* srcImage;  // not owned
    PlanarPixel dst;             // written
    float inputTop;              // NaN becomes 0, infinities 0 or this: ioInputTop of the I/O space
  };

  ProcessConvertToPlanar(OFX::ImageEffect& effect, const Values& values);
  ~ProcessConvertToPlanar() override;
  void processImagesOpenCL() override;

  void multiThreadProcessImages(OfxRectI window) override;
  // The filters that come next read past the image edges: the border repeats them.
  void postProcess() override;

#ifdef EMULSIA_WITH_CUDA
  // The whole stage on the host's CUDA stream; defined beside its kernels.
  void processImagesCUDA() override;
#endif

 private:
  const Values values_;
};
