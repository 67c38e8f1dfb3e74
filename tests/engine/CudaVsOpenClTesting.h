// One stage on both GPU back ends: the CUDA kernel modules over the emulation, and the OpenCL
// kernels on the test's device. A case builds its inputs, runs the stage on one back end and reads
// back what the stage left, each result with the bound within which the two back ends must agree.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "InProcessHost.h"
#include "OpenClTesting.h"
#include "PlanarTesting.h"
#include "ProcessIMFilter.h"
#include "ofxsProcessing.h"

// Device planes and images of one back end, owned by it, and stages run with it enabled.
class GpuBackEnd {
 public:
  explicit GpuBackEnd(InProcessHost& host) : host_(host) {}
  GpuBackEnd(const GpuBackEnd&) = delete;
  GpuBackEnd& operator=(const GpuBackEnd&) = delete;
  virtual ~GpuBackEnd() = default;

  OFX::ImageEffect& effect() { return host_.effect(); }
  // Planes of border 0 holding the image area of `content`.
  virtual PlanarPixel planes(const Planes& content) = 0;
  virtual Planes read(const PlanarPixel& planes) = 0;
  // A Support image whose data is a device copy of `content`.
  OFX::Image* image(const testhost::Image& content);
  testhost::Image read(const OFX::Image* image);
  // Returns when the stage's work has finished.
  virtual void run(OFX::ImageProcessor& stage, const OfxRectI& window) = 0;
  // The separable filter's launch function, src -> dst through tmp.
  virtual void filter(const PlanarPixel& src, const PlanarPixel& tmp, const PlanarPixel& dst,
                      const ChannelTaps& taps) = 0;

 protected:
  // The device memory of an image copy that lives as long as the back end.
  virtual void* upload(testhost::Image& image) = 0;
  virtual void download(testhost::Image& image, void* device) = 0;

 private:
  struct HeldImage {
    testhost::Image host;
    void* device = nullptr;
    std::unique_ptr<OFX::Image> wrapped;
  };

  InProcessHost& host_;
  std::list<HeldImage> images_;
};

// Within what the back ends must agree, and why.
struct Bound {
  // 0: the same bits, any NaN matching any NaN; else the largest difference of finite values.
  // Infinities and NaN must match in kind either way.
  float tolerance;
  std::string why;
};

// One thing a stage left, as one back end left it.
struct Result {
  std::string what;
  Planes planes;
  Bound bound;
};
using Results = std::vector<Result>;

// An image as two results: its colour components, and its alpha (in the first plane).
Results imageResults(const std::string& what, const testhost::Image& image, const Bound& bound);

// A stage, run on one back end for one image size.
struct StageCase {
  const char* name;
  Results (*run)(GpuBackEnd& gpu, const OddSize& size);
};
inline void PrintTo(const StageCase& stageCase, std::ostream* os) {
  *os << stageCase.name;
}

// Runs the case on both back ends and expects each result of the CUDA run within its bound of the
// same result of the OpenCL run.
void expectBackEndsAgree(const OpenClQueue& queue, const StageCase& stageCase, const OddSize& size);

OfxRectI frameOf(const OddSize& size);
// The image area of one size, from a fixed pseudo-random sequence in lo .. hi.
Planes randomPlanes(const OddSize& size, uint32_t seed, float lo, float hi);
// Largest difference between neighbouring entries, and largest magnitude of an entry.
float largestStep(const std::vector<float>& table);
float largestEntry(const std::vector<float>& table);

// Unit roundoff of float: one rounded operation lies within this times its exact value.
inline constexpr float kUnit = std::numeric_limits<float>::epsilon() / 2.0f;

// How far a x b + c fused into one rounding may lie from the same written as a rounded product and
// a rounded sum, given bounds on |a x b| and on the result: the product's rounding, and each side's
// final rounding (to first order in kUnit; the second-order terms hide in the bounds' slack).
inline float fusedVsRounded(float product, float result) {
  return kUnit * (product + 2.0f * result);
}
