// Grain filter: shapes the noise of ProcessDrivingNoise with the stock's per-channel separable
// filter, in place, and adds it by the grain amount to the target image.
#pragma once

#include "PlanarPixel.h"
#include "ProcessIMFilter.h"
#include "ofxsProcessing.h"

class ProcessFilterNoise : public OFX::ImageProcessor {
 public:
  // noise is filtered in place through temp; all three buffers share one layout.
  struct Values {
    ChannelTaps kernels;  // copied
    PlanarPixel noise;    // filtered in place
    PlanarPixel temp;     // between the two passes
    PlanarPixel target;   // receives mix x the filtered noise
    OfxRectI srcBounds;
    float mix;
  };

  ProcessFilterNoise(OFX::ImageEffect& effect, const Values& values);
  ~ProcessFilterNoise() override;
  void processImagesOpenCL() override;

  // temp's border columns from the noise's edges, then the vertical pass of every band, finished
  // before any band's horizontal pass overwrites rows that a neighbouring band's vertical pass
  // reads.
  void preProcess() override;
  // Horizontal pass and accumulation of one band, row by row.
  void multiThreadProcessImages(OfxRectI window) override;

#ifdef EMULSIA_WITH_CUDA
  // The whole stage on the host's CUDA stream; defined beside its kernels.
  void processImagesCUDA() override;
#endif

 private:
  void accumulateRow(int c, uint32_t start, uint32_t count) const;

  const Values values_;
  const OwnedTaps kernels_;
};
