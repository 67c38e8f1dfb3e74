// Per-channel blur of a planar buffer, blended with its input by the stage amount: the detail
// blur and the halation blur of a render.
#pragma once

#include "PlanarPixel.h"
#include "ProcessIMFilter.h"
#include "ofxsProcessing.h"

class ProcessRGBAFilter : public OFX::ImageProcessor {
 public:
  struct Values {
    ChannelTaps kernels;  // copied
    PlanarPixel input;    // read
    PlanarPixel output;   // written
    PlanarPixel temp;     // between the two passes
    OfxRectI srcBounds;
    float mix;
  };

  ProcessRGBAFilter(OFX::ImageEffect& effect, const Values& values);
  ~ProcessRGBAFilter() override;
  void processImagesOpenCL() override;

  // The horizontal pass reads temp's border columns: the input's edge pixels.
  void preProcess() override;
  // Both filter passes, each filtered row blended with the input while in cache: mix 1 keeps the
  // filtered values, mix 0 takes the input instead without filtering, any other amount mixes them.
  void multiThreadProcessImages(OfxRectI window) override;
  // The stage that follows filters the output: its border repeats the edges.
  void postProcess() override;

#ifdef EMULSIA_WITH_CUDA
  // The whole stage on the host's CUDA stream; defined beside its kernels.
  void processImagesCUDA() override;
#endif

 private:
  const Values values_;
  const OwnedTaps kernels_;
};
