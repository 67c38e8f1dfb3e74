// Print look: grades the Output image in place through an input table, a 3D colour table blended
// by the colour amount, and an output table. Alpha is never touched.
#pragma once

#include <vector>

#include "Lut1D.h"
#include "ofxsProcessing.h"

enum class PrintLookOutput { None, LinRange, CodeIndexed };

// What grading a row needs: the 3D table, the blend's two weights (keep = 1 - amount, formed once)
// and the output table with its rule.
struct PrintLookGrade {
  const float* lut;
  int lutSize;
  float keep;
  float amount;
  PrintLookOutput output;
  const float* outputTable;
};

class Process3DLUT : public OFX::ImageProcessor {
 public:
  // The 3D table is copied; the 1D tables and the image must outlive the stage, and a bypass
  // table stands for no table.
  struct Values {
    const float* lut3d;  // lutSize^3 RGB triples, packed, blue fastest
    int lutSize;
    OFX::Image* dstImage;  // graded in place, not owned
    float mix;
    const Lut1D* lut1d;    // output table
    const Lut1D* lut1din;  // input table
  };

  Process3DLUT(OFX::ImageEffect& effect, const Values& values);
  ~Process3DLUT() override;
  void processImagesOpenCL() override;

  void multiThreadProcessImages(OfxRectI window) override;

#ifdef EMULSIA_WITH_CUDA
  // The whole stage on the host's CUDA stream; defined beside its kernels.
  void processImagesCUDA() override;
#endif

 private:
  // Runs fn(pixels, count) on the window's part of each row of the image, four floats a pixel,
  // and stops at the first row start at which the host reports an abort.
  template <typename Fn>
  void forEachImageRow(const OfxRectI& window, Fn&& fn) const;

  const Values values_;
  const std::vector<float> lut3d_;
};
