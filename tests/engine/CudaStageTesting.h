// Stages on the emulated CUDA back end beside their CPU paths: device planes (host memory under
// the emulation) filled from test planes, runs on either back end, comparisons within a stated
// tolerance, and the plug-in's trace captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InProcessHost.h"
#include "PlanarPixelCuda.h"
#include "PlanarTesting.h"
#include "ofxsProcessing.h"

// A stage test over a table of cases, on the in-process host the stages run on.
template <typename Case>
class CudaStageTest : public ::testing::TestWithParam<Case> {
 protected:
  InProcessHost host;
};

// Test names: a case's own name, or an amount as Mix10, Mix5, Mix0.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}
std::string mixName(const ::testing::TestParamInfo<float>& info);

// Runs the stage as the render does with CUDA enabled on the default stream.
void runOnCuda(OFX::ImageProcessor& stage, const OfxRectI& window);

// A CUDA buffer of the image size of `image`, holding its image pixels (its border dropped).
std::unique_ptr<PlanarPixelCuda> deviceCopy(const Planes& image);
// Stale device planes of one size, every value set to `fill`.
std::unique_ptr<PlanarPixelCuda> deviceFilled(int width, int height, float fill);

// The image pixels of `planes` in planes of the given border, the border repeating the edges.
Planes withBorder(const Planes& planes, int border);
// A CPU buffer of the given border holding the image pixels of `image`, its border repeating the
// edges as the stage before leaves it.
std::unique_ptr<PlanarPixel> hostCopy(OFX::ImageEffect& effect, const Planes& image, int border);
// The image pixels of a buffer of either back end, without its border.
Planes imageOf(const PlanarPixel& buffer);

// How far a kernel may stray from its CPU path. Finite values agree within
// absolute + relative x |expected|; NaN and infinities must match exactly, and are checked apart.
struct Tolerance {
  float absolute;
  float relative;
};

// The image pixels of both, compared; `edgeColumns` columns at the left and right edges are left
// out. The message names the first failing pixel.
::testing::AssertionResult closeImages(const Planes& expected, const Planes& actual, Tolerance tolerance,
                                       int edgeColumns = 0);

// The plug-in's trace in a file of its own while it lives; lines() reads what was written.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  std::vector<std::string> lines() const;
  // Lines that begin with prefix.
  size_t count(const std::string& prefix) const;

 private:
  std::string path_;
};
