/*
 * Runs one stage case on an OpenCL and a CUDA back end and compares what each left. The case
 * function is called twice with different back ends; it uploads its inputs through planes() and
 * image(), runs the stage and reads the results back. Each back end keeps what it uploaded in
 * lists until it is destroyed, and finds it again by the handle it gave out. The comparison then
 * takes either exact bits or a tolerance, as the result's bound says.
 */
#include "CudaVsOpenClTesting.h"

#include <algorithm>
#include <cmath>

#include "CudaStageTesting.h"
#include "FakeCudaRuntime.h"
#include "LaunchFunctions.h"
#include "OpenClStages.h"
#include "PlanarPixelCuda.h"

// The entry is filled in place, in this order: upload() may return the address of held.host's own
// pixels, so the content must be there first and the entry must not move afterwards. A std::list
// keeps its elements in place as it grows.
OFX::Image* GpuBackEnd::image(const testhost::Image& content) {
  HeldImage& held = images_.emplace_back();
  held.host = content;
  held.device = upload(held.host);
  held.wrapped = host_.wrap(held.host, held.device);
  return held.wrapped.get();
}

// The image must come from image() on this same back end, because it is looked up by its pointer.
// The download refreshes the held host copy, and the caller gets a copy of that.
testhost::Image GpuBackEnd::read(const OFX::Image* image) {
  const auto held = std::find_if(images_.begin(), images_.end(),
                                 [&](const HeldImage& h) { return h.wrapped.get() == image; });
  download(held->host, held->device);
  return held->host;
}

namespace {

// Device memory is host memory under the emulation; the stream is the default one.
class CudaBackEnd : public GpuBackEnd {
 public:
  // A failure that an earlier test left armed in the stand-in runtime must not reach these runs.
  explicit CudaBackEnd(InProcessHost& host) : GpuBackEnd(host) { fakecuda::reset(); }

  // The caller gets a PlanarPixel by value while planes_ keeps the owner, so it is valid only as
  // long as this back end.
  PlanarPixel planes(const Planes& content) override { return *planes_.emplace_back(deviceCopy(content)); }
  Planes read(const PlanarPixel& planes) override { return Planes::of(planes); }
  using GpuBackEnd::read;
  void run(OFX::ImageProcessor& stage, const OfxRectI& window) override { runOnCuda(stage, window); }
  void filter(const PlanarPixel& src, const PlanarPixel& tmp, const PlanarPixel& dst,
              const ChannelTaps& taps) override {
    runProcessIMFilterCuda(nullptr, src, tmp, dst, taps);
  }

 protected:
  // Kernels write straight into the held host image, which leaves download() nothing to copy.
  void* upload(testhost::Image& image) override { return image.data(); }
  void download(testhost::Image&, void*) override {}

 private:
  std::list<std::unique_ptr<PlanarPixelCuda>> planes_;
};

class OpenClBackEnd : public GpuBackEnd {
 public:
  // The queue is only referenced, so it must outlive the back end.
  OpenClBackEnd(InProcessHost& host, const OpenClQueue& queue) : GpuBackEnd(host), queue_(queue) {}

  PlanarPixel planes(const Planes& content) override { return planes_.emplace_back(queue_, content).view(); }
  Planes read(const PlanarPixel& planes) override {
    // The first plane's handle identifies the set, so callers must pass the planes as planes()
    // returned them.
    const auto held = std::find_if(planes_.begin(), planes_.end(), [&](const DevicePlanes& p) {
      return p.view().plane[0] == planes.plane[0];
    });
    return held->read();
  }
  using GpuBackEnd::read;
  void run(OFX::ImageProcessor& stage, const OfxRectI& window) override {
    runStageOpenCl(stage, window, queue_);
  }
  void filter(const PlanarPixel& src, const PlanarPixel& tmp, const PlanarPixel& dst,
              const ChannelTaps& taps) override {
    runProcessIMFilterOpenCl(queue_.queue(), src, tmp, dst, taps.taps, static_cast<int>(taps.length));
    queue_.finish();
  }

 protected:
  void* upload(testhost::Image& image) override {
    // The returned handle is also the key by which download() finds the buffer.
    return buffers_.emplace_back(queue_, image.byteCount(), image.data()).mem();
  }
  void download(testhost::Image& image, void* device) override {
    const auto held = std::find_if(buffers_.begin(), buffers_.end(),
                                   [&](const DeviceBuffer& b) { return b.mem() == device; });
    held->read(image.data(), image.byteCount());
  }

 private:
  const OpenClQueue& queue_;
  std::list<DevicePlanes> planes_;
  std::list<DeviceBuffer> buffers_;
};

}  // namespace

// Colour and alpha become separate results so that a failure names the part that differs. Only
// plane 0 of the alpha result is filled from the image.
Results imageResults(const std::string& what, const testhost::Image& image, const Bound& bound) {
  const OddSize size{image.width(), image.height()};
  Planes colour(size.width, size.height, 0);
  Planes alpha(size.width, size.height, 0);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) {
      const float* p = image.pixel(x, y);
      for (int c = 0; c < 3; ++c) colour.at(c, x, y) = p[c];
      alpha.at(0, x, y) = p[3];
    }
  return {{what + ", colour", colour, bound}, {what + ", alpha", alpha, bound}};
}

namespace {

// NaN payloads are no result of a stage: every NaN becomes the same one.
Planes withOneNaN(Planes planes) {
  // Works on its own copy, so the results themselves keep their NaNs.
  for (auto& plane : planes.data)
    for (float& v : plane)
      if (std::isnan(v)) v = std::numeric_limits<float>::quiet_NaN();
  return planes;
}

::testing::AssertionResult agree(const Result& openCl, const Result& cuda) {
  // Both runs compute their bound from the same inputs, so either one would serve. A tolerance of
  // exactly 0 selects the bit comparison.
  const Bound& bound = openCl.bound;
  if (bound.tolerance == 0.0f)
    return sameBits(withOneNaN(openCl.planes), withOneNaN(cuda.planes))
           << " (same bits: " << bound.why << ")";
  return within(openCl.planes, cuda.planes, bound.tolerance, bound.why);
}

}  // namespace

void expectBackEndsAgree(const OpenClQueue& queue, const StageCase& stageCase, const OddSize& size) {
  // Declared before the back ends, which hold a reference to it, and so destroyed after them.
  InProcessHost host;
  OpenClBackEnd openCl(host, queue);
  CudaBackEnd cuda(host);
  const Results expected = stageCase.run(openCl, size);
  const Results actual = stageCase.run(cuda, size);
  // Stops here on a mismatch, since the loop indexes both lists by the same i.
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(agree(expected[i], actual[i])) << expected[i].what << ", CUDA against OpenCL";
}

OfxRectI frameOf(const OddSize& size) {
  return {0, 0, size.width, size.height};
}

Planes randomPlanes(const OddSize& size, uint32_t seed, float lo, float hi) {
  Planes planes(size.width, size.height, 0);
  planes.fillRandom(seed, lo, hi);
  return planes;
}

float largestStep(const std::vector<float>& table) {
  float largest = 0.0f;
  // Starts at the second entry, so an empty or one-entry table gives 0. For {0, 0.5, 0.2} the
  // steps are 0.5 and 0.3, and the result is 0.5.
  for (size_t i = 1; i < table.size(); ++i) largest = std::max(largest, std::fabs(table[i] - table[i - 1]));
  return largest;
}

float largestEntry(const std::vector<float>& table) {
  float largest = 0.0f;
  for (float v : table) largest = std::max(largest, std::fabs(v));
  return largest;
}
