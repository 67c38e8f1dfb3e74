// The detail sharpen: converts the planar input from the I/O space to Kessa4 code values,
// sharpens it with an unsharp mask over a per-channel Gaussian blur, blends by the stage amount
// and decodes the result to scene-linear values.
#pragma once

#include "Lut1D.h"
#include "PlanarPixel.h"
#include "ProcessIMFilter.h"
#include "ofxsProcessing.h"

class ProcessRGBAFilterSharpen : public OFX::ImageProcessor {
 public:
  struct Values {
    ChannelTaps kernels;         // the Gaussians of the unsharp mask, copied
    float detailSharpScalar[3];  // unsharp strength per channel
    const float* decodeLogLUT;   // Kessa4 code value to linear, code-indexed; not owned
    const Lut1D* inputLut;       // I/O space to Kessa4 code value; not owned
    PlanarPixel input;           // converted in place by inputLut
    PlanarPixel output;          // written
    PlanarPixel temp;            // between the two filter passes
    OfxRectI srcBounds;
    float mix;
  };

  ProcessRGBAFilterSharpen(OFX::ImageEffect& effect, const Values& values);
  ~ProcessRGBAFilterSharpen() override;
  void processImagesOpenCL() override;

  // Converts the whole input before any band filters it, since every band's vertical pass reads
  // rows of its neighbours; then fills the borders the passes read from the converted input.
  void preProcess() override;
  // Both filter passes, each filtered row finished while in cache (finishRow); with mix 0 the
  // decoded input, unfiltered.
  void multiThreadProcessImages(OfxRectI window) override;
  // The detail blur filters the output next: its border repeats the edges.
  void postProcess() override;

#ifdef EMULSIA_WITH_CUDA
  // The whole stage on the host's CUDA stream; defined beside its kernels.
  void processImagesCUDA() override;
#endif

 private:
  void convertInputRows(int first, int end) const;
  void finishRow(int c, uint32_t start, uint32_t count) const;

  const Values values_;
  const OwnedTaps kernels_;
};
