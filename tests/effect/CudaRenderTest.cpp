// CUDA render requests through the bundle. This machine has the CUDA toolkit but no driver, so
// every runtime call fails: what a host sees then is what any device failure gives it.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EffectFixture.h"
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

// Renders a 37 x 23 frame with CUDA enabled on the default stream, the plug-in's trace written to
// a file; returns the render's status, and the Output and the trace as they were left.
OfxStatus renderWithCuda(testhost::Image& output, std::vector<std::string>& trace) {
  const std::string logPath = (std::filesystem::temp_directory_path() / "emulsia_cuda_render.log").string();
  setenv("OFX_PLUGIN_LOGFILE", logPath.c_str(), 1);
  OfxStatus status;
  {
    EffectFixture fixture;
    testhost::Instance& instance = fixture.instance();
    instance.setSourceImage(pattern(37, 23, 0.1f));
    instance.setOutputImage(output);
    testhost::RenderRequest request;
    request.backend = testhost::Backend::CUDA;
    request.outputFill = testhost::OutputFill::Keep;
    status = instance.render(request);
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
  const testhost::Image given = pattern(37, 23, 0.7f);
  testhost::Image output = given;
  std::vector<std::string> trace;
  EXPECT_EQ(renderWithCuda(output, trace), kOfxStatFailed);
  EXPECT_EQ(std::memcmp(output.data(), given.data(), given.byteCount()), 0);
  EXPECT_EQ(countStartingWith(trace, "Alloc PlanarPixelCuda"), 1u);
  // Three planes in each of the four working buffers, and every table of every stage.
  EXPECT_GE(countStartingWith(trace, "Failed to allocate CUDA memory! error = "), 12u);
  EXPECT_EQ(countStartingWith(trace, "Failed to allocate CUDA memory! error = 0"), 0u);
  EXPECT_EQ(countStartingWith(trace, "Failed to run "), 0u);
  EXPECT_EQ(countStartingWith(trace, "DONE"), 1u);
}

#else

TEST(CudaRender, IsRefusedByABuildWithoutCuda) {
  testhost::Image output = pattern(37, 23, 0.7f);
  std::vector<std::string> trace;
  EXPECT_EQ(renderWithCuda(output, trace), kOfxStatErrUnsupported);
}

#endif

}  // namespace
