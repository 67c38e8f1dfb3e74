/*
 * Moves test images into CPU or emulated CUDA buffers and back, runs a stage on the CUDA path, and
 * compares images within a tolerance. Planes is the common form: withBorder sets the border each
 * buffer needs, storeInto fills the buffer, and imageOf brings a result back without its border
 * for closeImages. TraceCapture stands apart and redirects the process-wide log while it lives.
 */
#include "CudaStageTesting.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "EngineReference.h"

std::string mixName(const ::testing::TestParamInfo<float>& info) {
  // The cast truncates, so 0.5 gives Mix5 but 0.55 does too; amounts in one suite must differ in
  // their tenths, as GoogleTest needs unique names.
  return "Mix" + std::to_string(static_cast<int>(info.param * 10.0f));
}

void runOnCuda(OFX::ImageProcessor& stage, const OfxRectI& window) {
  OFX::RenderArguments args;
  args.renderWindow = window;
  args.isEnabledCudaRender = true;
  stage.setRenderWindow(window);
  stage.setGPURenderArgs(args);
  stage.process();
}

std::unique_ptr<PlanarPixelCuda> deviceCopy(const Planes& image) {
  auto buffer = std::make_unique<PlanarPixelCuda>(nullptr, image.imageWidth(), image.imageHeight());
  withBorder(image, 0).storeInto(*buffer);
  return buffer;
}

std::unique_ptr<PlanarPixelCuda> deviceFilled(int width, int height, float fill) {
  Planes stale(width, height, 0);
  for (auto& plane : stale.data) plane.assign(plane.size(), fill);
  return deviceCopy(stale);
}

Planes withBorder(const Planes& planes, int border) {
  Planes out(planes.imageWidth(), planes.imageHeight(), border);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < planes.imageHeight(); ++y)
      for (int x = 0; x < planes.imageWidth(); ++x) out.at(c, x, y) = planes.at(c, x, y);
  // Comes after the copy, because the border repeats edge pixels that must already be in place.
  extendEdgesReference(out);
  return out;
}

std::unique_ptr<PlanarPixel> hostCopy(OFX::ImageEffect& effect, const Planes& image, int border) {
  auto buffer = PlanarPixelCPU::create(effect, image.imageWidth(), image.imageHeight(), border);
  withBorder(image, border).storeInto(*buffer);
  return buffer;
}

Planes imageOf(const PlanarPixel& buffer) {
  return withBorder(Planes::of(buffer), 0);
}

namespace {

bool agree(float expected, float actual, const Tolerance& tolerance) {
  // NaN and infinity are settled before the formula: with a relative part, an infinite expected
  // value would make the tolerance infinite and accept any finite result. For finite values,
  // absolute 0.001 and relative 0.01 allow 0.021 around an expected 2.
  if (std::isnan(expected) || std::isnan(actual)) return std::isnan(expected) && std::isnan(actual);
  if (std::isinf(expected) || std::isinf(actual)) return expected == actual;
  return std::fabs(expected - actual) <= tolerance.absolute + tolerance.relative * std::fabs(expected);
}

}  // namespace

::testing::AssertionResult closeImages(const Planes& expected, const Planes& actual, Tolerance tolerance,
                                       int edgeColumns) {
  if (expected.imageWidth() != actual.imageWidth() || expected.imageHeight() != actual.imageHeight())
    return ::testing::AssertionFailure() << "image sizes differ";
  // With 37 columns and edgeColumns 2, x runs from 2 to 34.
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < expected.imageHeight(); ++y)
      for (int x = edgeColumns; x < expected.imageWidth() - edgeColumns; ++x)
        if (!agree(expected.at(c, x, y), actual.at(c, x, y), tolerance))
          return ::testing::AssertionFailure()
                 << "first failing pixel: plane " << c << " (" << x << ", " << y << "): expected "
                 << expected.at(c, x, y) << ", got " << actual.at(c, x, y);
  return ::testing::AssertionSuccess();
}

// The process id in the name keeps test processes running in parallel apart. Two captures alive in
// one process would share the file.
TraceCapture::TraceCapture()
    : path_(
          (std::filesystem::temp_directory_path() / ("emulsia_trace_" + std::to_string(::getpid()) + ".log"))
              .string()) {
  // Closed before the variable changes and reopened after, so that logging moves to the new file.
  OFX::Log::close();
  setenv("OFX_PLUGIN_LOGFILE", path_.c_str(), 1);
  OFX::Log::open();
}

TraceCapture::~TraceCapture() {
  // The log lets go of the file before it is removed.
  OFX::Log::close();
  unsetenv("OFX_PLUGIN_LOGFILE");
  std::filesystem::remove(path_);
}

std::vector<std::string> TraceCapture::lines() const {
  std::ifstream file(path_);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

size_t TraceCapture::count(const std::string& prefix) const {
  size_t n = 0;
  // Searching backwards from position 0 can match only at the start of the line.
  for (const std::string& line : lines()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}
