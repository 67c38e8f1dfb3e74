// CUDA render requests through the bundle. This machine has the CUDA toolkit but no driver, so
// every runtime call fails: what a host sees then is what any device failure gives it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EffectFixture.h"
#include "RenderTesting.h"
#include "testhost/Image.h"

namespace {

testhost::Image pattern(int width, int height, float offset) {
  testhost::Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.set(x, y,
                {offset + 0.01f * static_cast<float>(x), 0.4f, offset + 0.02f * static_cast<float>(y), 0.5f});
  return image;
}

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

size_t countStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t count = 0;
  for (const std::string& line : lines) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

constexpr OfxRectI kFrame{0, 0, 37, 23};

// Renders the window of a 37 x 23 frame with CUDA enabled on the default stream, the plug-in's
// trace written to a file; returns the render's status, and the Output and the trace as they were
// left.
OfxStatus renderWithCuda(testhost::Image& output, std::vector<std::string>& trace,
                         const OfxRectI& window = kFrame) {
  // One file per process: ctest runs the tests of this file side by side.
  const std::string logPath = (std::filesystem::temp_directory_path() /
                               ("emulsia_cuda_render_" + std::to_string(::getpid()) + ".log"))
                                  .string();
  setenv("OFX_PLUGIN_LOGFILE", logPath.c_str(), 1);
  OfxStatus status;
  {
    EffectFixture fixture;
    testhost::Instance& instance = fixture.instance();
    instance.setSourceImage(pattern(kFrame.x2, kFrame.y2, 0.1f));
    instance.setOutputImage(output);
    status = instance.render(
        testhost::RenderRequest(3.0, window, testhost::Backend::CUDA, testhost::OutputFill::Keep));
    output = instance.outputImage();
  }
  unsetenv("OFX_PLUGIN_LOGFILE");
  trace = linesOf(logPath);
  std::filesystem::remove(logPath);
  return status;
}

#ifdef EMULSIA_BUNDLE_WITH_CUDA

// Every allocation fails, so there is no buffer to launch on: every launch is skipped (no kernel
// check ever runs), the Output keeps what the host gave it, and the frame is reported as failed
// rather than passed off as good.
TEST(CudaRender, WithoutADriverEveryFailureIsLoggedEveryLaunchSkippedAndTheFrameFails) {
  const testhost::Image given = pattern(kFrame.x2, kFrame.y2, 0.7f);
  testhost::Image output = given;
  std::vector<std::string> trace;
  EXPECT_EQ(renderWithCuda(output, trace), kOfxStatFailed);
  EXPECT_EQ(firstDifferentPixel(given, output), "");
  EXPECT_EQ(countStartingWith(trace, "Alloc PlanarPixelCuda"), 1u);
  // Three planes in each of the four working buffers, and every table of every stage.
  EXPECT_GE(countStartingWith(trace, "Failed to allocate CUDA memory! error = "), 12u);
  EXPECT_EQ(countStartingWith(trace, "Failed to allocate CUDA memory! error = 0"), 0u);
  EXPECT_EQ(countStartingWith(trace, "Failed to run "), 0u);
  EXPECT_EQ(countStartingWith(trace, "DONE"), 1u);
}

// The kernels write the Output as packed rows from its first pixel: a window smaller than the
// frame is refused before anything is made.
TEST(CudaRender, APartialRenderWindowIsRefused) {
  const testhost::Image given = pattern(kFrame.x2, kFrame.y2, 0.7f);
  testhost::Image output = given;
  std::vector<std::string> trace;
  EXPECT_EQ(renderWithCuda(output, trace, {0, 0, 20, 23}), kOfxStatErrUnsupported);
  EXPECT_EQ(firstDifferentPixel(given, output), "");
  EXPECT_EQ(countStartingWith(trace, "Alloc PlanarPixelCuda"), 0u);
}

#else

TEST(CudaRender, IsRefusedByABuildWithoutCuda) {
  const testhost::Image given = pattern(kFrame.x2, kFrame.y2, 0.7f);
  testhost::Image output = given;
  std::vector<std::string> trace;
  EXPECT_EQ(renderWithCuda(output, trace), kOfxStatErrUnsupported);
  EXPECT_EQ(firstDifferentPixel(given, output), "");
  EXPECT_EQ(countStartingWith(trace, "Alloc PlanarPixel"), 0u);
}

#endif

}  // namespace
