/*
 * Checks that converting three colour planes plus another image's alpha into interleaved pixels is
 * an exact copy confined to the window. The CPU tests run the stage into an output prefilled with
 * NaN and compare it bitwise with an image assembled pixel by pixel, so a stray write shows up
 * like a wrong value. The abort test uses the same helpers to find where a cancelled run stops.
 * The OpenCL tests upload planes, alpha and output, run the stage over the full frame and read the
 * output back before comparing.
 */
#include <gtest/gtest.h>

#include <limits>

#include "InProcessHost.h"
#include "OpenClTesting.h"
#include "PlanarTesting.h"
#include "ProcessConvertFromPlanarAlpha.h"

namespace {

// 301 is odd and 223 is not a multiple of 16, so rows end off any even vector width and 16 workers
// cannot get equal shares.
constexpr int kWidth = 301;
constexpr int kHeight = 223;
constexpr int kBorder = 4;
constexpr OfxRectI kFrame{0, 0, kWidth, kHeight};
constexpr float kInf = std::numeric_limits<float>::infinity();

// Runs ProcessConvertFromPlanarAlpha over the window into a NaN-filled Output and returns it.
testhost::Image convertFromPlanar(InProcessHost& host, const Planes& planes, testhost::Image& alpha,
                                  const OfxRectI& window) {
  auto buffer =
      PlanarPixelCPU::create(host.effect(), planes.imageWidth(), planes.imageHeight(), planes.border);
  planes.storeInto(*buffer);
  testhost::Image output(planes.imageWidth(), planes.imageHeight(), testhost::nanPixel());
  // The stage gets raw pointers from these wrappers, so they must live until runStage returns. The
  // stage's writes land in output itself.
  auto alphaImage = host.wrap(alpha);
  auto outputImage = host.wrap(output);
  ProcessConvertFromPlanarAlpha stage(
      host.effect(), {.src = *buffer, .dstImage = outputImage.get(), .alphaImage = alphaImage.get()});
  runStage(stage, window);
  return output;
}

// A NaN-filled Output with the pixels of the rectangle from the planes and the alpha image.
testhost::Image expectedOutput(const Planes& planes, const testhost::Image& alpha, const OfxRectI& rect) {
  // The NaN fill has to match the one in convertFromPlanar, because pixels outside the rectangle
  // are compared too.
  testhost::Image expected(planes.imageWidth(), planes.imageHeight(), testhost::nanPixel());
  for (int y = rect.y1; y < rect.y2; ++y)
    for (int x = rect.x1; x < rect.x2; ++x)
      expected.set(x, y, {planes.at(0, x, y), planes.at(1, x, y), planes.at(2, x, y), alpha.at(x, y)[3]});
  return expected;
}

// The NaN at (5, 5) and the infinity at (6, 5) lie inside both the test window and the first nine
// rows, so both CPU tests require them to be copied unchanged.
Planes randomPlanes(uint32_t seed) {
  Planes planes(kWidth, kHeight, kBorder);
  planes.fillRandom(seed, -2.0f, 2.0f);
  planes.at(0, 5, 5) = std::numeric_limits<float>::quiet_NaN();
  planes.at(1, 6, 5) = -kInf;
  return planes;
}

class ConvertFromPlanarAlphaTest : public ::testing::TestWithParam<unsigned> {
 protected:
  ConvertFromPlanarAlphaTest() : host(GetParam()) {}
  InProcessHost host;
};

TEST_P(ConvertFromPlanarAlphaTest, WritesTheWindowWithTheAlphaOfTheOtherImage) {
  const Planes planes = randomPlanes(43);
  testhost::Image alpha = randomImage(kWidth, kHeight, 44);
  // Half-open and inset on all four sides: columns 3 to 249 and rows 1 to 199 are written, and the
  // margin must stay NaN.
  const OfxRectI window{3, 1, 250, 200};
  EXPECT_TRUE(
      sameBits(expectedOutput(planes, alpha, window), convertFromPlanar(host, planes, alpha, window)));
}

INSTANTIATE_TEST_SUITE_P(Threads, ConvertFromPlanarAlphaTest, ::testing::Values(1u, 16u));

TEST(ConvertFromPlanarAlphaAbortTest, StopsAtTheRowWhosePollAborts) {
  // A single worker takes the rows in order, which makes the stopping row predictable.
  InProcessHost host(1);
  const Planes planes = randomPlanes(46);
  testhost::Image alpha = randomImage(kWidth, kHeight, 47);
  host.abortAfterPolls(9);
  EXPECT_TRUE(sameBits(expectedOutput(planes, alpha, {0, 0, kWidth, 9}),
                       convertFromPlanar(host, planes, alpha, kFrame)));
  // Nine granted polls let rows 0 to 8 through; the tenth reports the abort, and no further poll
  // may follow.
  EXPECT_EQ(host.abortPolls(), 10);
}

}  // namespace

namespace {

class ConvertFromPlanarAlphaOpenCLTest : public ::testing::TestWithParam<OddSize> {};

// A copy on every back end: bit for bit, NaN payloads and infinities included, alpha from the
// alpha image.
TEST_P(ConvertFromPlanarAlphaOpenCLTest, WritesThePlanesAndTheSourceAlphaBitForBit) {
  OpenClQueue queue;
  REQUIRE_OPENCL(queue);
  InProcessHost host;
  const OddSize size = GetParam();
  Planes planes(size.width, size.height, 0);
  planes.fillRandom(4, -2.0f, 2.0f);
  // The two special values go into different planes, so neither overwrites the other even if the
  // first and last pixel coincide.
  planes.at(0, 0, 0) = std::numeric_limits<float>::quiet_NaN();
  planes.at(2, size.width - 1, size.height - 1) = -kInf;
  testhost::Image alpha = randomImage(size.width, size.height, 13);
  testhost::Image output(size.width, size.height, testhost::nanPixel());
  DeviceBuffer alphaBuffer(queue, alpha.byteCount(), alpha.data());
  // Uploading the NaN fill makes a pixel the kernel skips differ from the expected image.
  DeviceBuffer outputBuffer(queue, output.byteCount(), output.data());
  DevicePlanes source(queue, planes);
  auto alphaImage = host.wrap(alpha, alphaBuffer.mem());
  auto outputImage = host.wrap(output, outputBuffer.mem());
  ProcessConvertFromPlanarAlpha stage(
      host.effect(), {.src = source.view(), .dstImage = outputImage.get(), .alphaImage = alphaImage.get()});
  runStageOpenCl(stage, {0, 0, size.width, size.height}, queue);
  // The kernel writes to the device buffer, so without this read output would still hold its NaN
  // fill.
  outputBuffer.read(output.data(), output.byteCount());

  testhost::Image expected(size.width, size.height);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      expected.set(x, y, {planes.at(0, x, y), planes.at(1, x, y), planes.at(2, x, y), alpha.pixel(x, y)[3]});
  EXPECT_TRUE(sameBits(expected, output));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConvertFromPlanarAlphaOpenCLTest, ::testing::ValuesIn(kOddSizes),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace
