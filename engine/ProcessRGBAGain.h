// The end of the halation stage: adds the halation blur back to the image with the stock's
// per-channel gain, blends by the stage amount and encodes the result to Kessa4 code values.
#pragma once

#include "PlanarPixel.h"
#include "ofxsProcessing.h"

class ProcessRGBAGain : public OFX::ImageProcessor {
 public:
  struct Values {
    float gain[3];              // per channel
    const float* encodeLogLUT;  // linear to Kessa4 code value, lin-range; not owned
    PlanarPixel blur;           // read
    PlanarPixel target;         // read and overwritten; blur's layout
    OfxRectI srcBounds;
    float mix;
  };

  ProcessRGBAGain(OFX::ImageEffect& effect, const Values& values);
  ~ProcessRGBAGain() override;
  void processImagesOpenCL() override;

  void multiThreadProcessImages(OfxRectI window) override;
  // The target's border takes its encoded edges: the gate weave reads them past the image edge.
  void postProcess() override;

#ifdef EMULSIA_WITH_CUDA
  // The whole stage on the host's CUDA stream; defined beside its kernels.
  void processImagesCUDA() override;
#endif

 private:
  const Values values_;
};
