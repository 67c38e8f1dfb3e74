#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "InProcessHost.h"
#include "PlanarTesting.h"
#include "ProcessConvertFromPlanarAlpha.h"
#include "ProcessConvertToPlanar.h"

namespace {

constexpr int kWidth = 301;
constexpr int kHeight = 223;
constexpr int kBorder = 4;
constexpr OfxRectI kFrame{0, 0, kWidth, kHeight};
constexpr float kInf = std::numeric_limits<float>::infinity();

// Random values with NaN, infinities and values outside 0..1 at fixed pixels of row 2.
testhost::Image randomImage(int width, int height, uint32_t seed) {
  testhost::Image image(width, height);
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> value(-0.5f, 1.5f);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.set(x, y, {value(engine), value(engine), value(engine), value(engine)});
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, -7.0f, 1e9f};
  for (int x = 0; x < static_cast<int>(std::size(specials)) && x < width && height > 2; ++x)
    image.set(x, 2, {specials[x], specials[(x + 1) % 5], specials[(x + 2) % 5], specials[(x + 3) % 5]});
  return image;
}

// Planes whose every element is a sentinel, so that untouched elements show.
Planes sentinelPlanes(int width, int height, int border) {
  Planes planes(width, height, border);
  for (auto& plane : planes.data) plane.assign(plane.size(), -12345.0f);
  return planes;
}

void expectSameBits(const testhost::Image& expected, const testhost::Image& actual) {
  for (int y = expected.bounds().y1; y < expected.bounds().y2; ++y)
    for (int x = expected.bounds().x1; x < expected.bounds().x2; ++x)
      for (int c = 0; c < 4; ++c)
        if (bitsOf(expected.at(x, y)[c]) != bitsOf(actual.at(x, y)[c])) {
          ADD_FAILURE() << "first difference at pixel (" << x << ", " << y << ") component " << c
                        << ": expected " << expected.at(x, y)[c] << ", got " << actual.at(x, y)[c];
          return;
        }
}

// Runs ProcessConvertToPlanar over the window into a sentinel-filled buffer and returns its planes.
Planes convertToPlanar(InProcessHost& host, testhost::Image& source, int width, int height,
                       const OfxRectI& window) {
  auto buffer = PlanarPixelCPU::create(host.effect(), width, height, kBorder);
  sentinelPlanes(width, height, kBorder).storeInto(*buffer);
  auto image = host.wrap(source);
  ProcessConvertToPlanar stage(host.effect());
  stage.srcImage = image.get();
  stage.dst = *buffer;
  runStage(stage, window);
  return Planes::of(*buffer);
}

// The sentinel planes with rows 0 .. rows - 1 taken from the Source, its row index clamped.
Planes expectedPlanes(const testhost::Image& source, int width, int height, int rows) {
  Planes expected = sentinelPlanes(width, height, kBorder);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) expected.at(c, x, y) = source.at(x, std::min(y, source.height() - 1))[c];
  return expected;
}

// Runs ProcessConvertFromPlanarAlpha over the window into a NaN-filled Output and returns it.
testhost::Image convertFromPlanar(InProcessHost& host, const Planes& planes, testhost::Image& alpha,
                                  const OfxRectI& window) {
  auto buffer =
      PlanarPixelCPU::create(host.effect(), planes.imageWidth(), planes.imageHeight(), planes.border);
  planes.storeInto(*buffer);
  testhost::Image output(planes.imageWidth(), planes.imageHeight(), testhost::nanPixel());
  auto alphaImage = host.wrap(alpha);
  auto outputImage = host.wrap(output);
  ProcessConvertFromPlanarAlpha stage(host.effect(), *buffer, outputImage.get(), alphaImage.get());
  runStage(stage, window);
  return output;
}

// A NaN-filled Output with the pixels of the rectangle from the planes and the alpha image.
testhost::Image expectedOutput(const Planes& planes, const testhost::Image& alpha, const OfxRectI& rect) {
  testhost::Image expected(planes.imageWidth(), planes.imageHeight(), testhost::nanPixel());
  for (int y = rect.y1; y < rect.y2; ++y)
    for (int x = rect.x1; x < rect.x2; ++x)
      expected.set(x, y, {planes.at(0, x, y), planes.at(1, x, y), planes.at(2, x, y), alpha.at(x, y)[3]});
  return expected;
}

Planes randomPlanes(uint32_t seed) {
  Planes planes(kWidth, kHeight, kBorder);
  planes.fillRandom(seed, -2.0f, 2.0f);
  planes.at(0, 5, 5) = std::numeric_limits<float>::quiet_NaN();
  planes.at(1, 6, 5) = -kInf;
  return planes;
}

class PlanarConversionTest : public ::testing::TestWithParam<unsigned> {
 protected:
  PlanarConversionTest() : host(GetParam()) {}
  InProcessHost host;
};

TEST_P(PlanarConversionTest, ToPlanarCopiesRedGreenBlueBitForBitAndLeavesTheBorder) {
  testhost::Image source = randomImage(kWidth, kHeight, 41);
  EXPECT_TRUE(sameBits(expectedPlanes(source, kWidth, kHeight, kHeight),
                       convertToPlanar(host, source, kWidth, kHeight, kFrame)));
}

// Rows of a buffer taller than the Source repeat the Source's last row.
TEST_P(PlanarConversionTest, ToPlanarClampsTheSourceRow) {
  testhost::Image source = randomImage(20, 10, 42);
  EXPECT_TRUE(
      sameBits(expectedPlanes(source, 20, 12, 12), convertToPlanar(host, source, 20, 12, {0, 0, 20, 12})));
}

TEST_P(PlanarConversionTest, FromPlanarWritesTheWindowWithTheAlphaOfTheOtherImage) {
  const Planes planes = randomPlanes(43);
  testhost::Image alpha = randomImage(kWidth, kHeight, 44);
  const OfxRectI window{3, 1, 250, 200};
  expectSameBits(expectedOutput(planes, alpha, window), convertFromPlanar(host, planes, alpha, window));
}

INSTANTIATE_TEST_SUITE_P(Threads, PlanarConversionTest, ::testing::Values(1u, 16u));

// An abort stops each worker at the row whose poll reports it: on one worker the rows before it
// are complete and the rest untouched.
TEST(PlanarConversionAbortTest, ToPlanarStopsAtTheRowWhosePollAborts) {
  InProcessHost host(1);
  testhost::Image source = randomImage(kWidth, kHeight, 45);
  host.abortAfterPolls(17);
  EXPECT_TRUE(sameBits(expectedPlanes(source, kWidth, kHeight, 17),
                       convertToPlanar(host, source, kWidth, kHeight, kFrame)));
  EXPECT_EQ(host.abortPolls(), 18);
}

TEST(PlanarConversionAbortTest, FromPlanarStopsAtTheRowWhosePollAborts) {
  InProcessHost host(1);
  const Planes planes = randomPlanes(46);
  testhost::Image alpha = randomImage(kWidth, kHeight, 47);
  host.abortAfterPolls(9);
  expectSameBits(expectedOutput(planes, alpha, {0, 0, kWidth, 9}),
                 convertFromPlanar(host, planes, alpha, kFrame));
  EXPECT_EQ(host.abortPolls(), 10);
}

// On 16 workers every granted poll converts one row and each band stops at its first refusal,
// so exactly the granted number of rows is written, each band from its first row on.
TEST(PlanarConversionAbortTest, EveryWorkerStopsItsBandAtItsFirstAbortedPoll) {
  InProcessHost host(16);
  testhost::Image source = randomImage(kWidth, kHeight, 48);
  host.abortAfterPolls(40);

  const Planes planes = convertToPlanar(host, source, kWidth, kHeight, kFrame);

  const int bandRows = (kHeight + 15) / 16;
  auto written = [&](int y) { return bitsOf(planes.at(0, 0, y)) == bitsOf(source.at(0, y)[0]); };
  int rows = 0;
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_TRUE(!written(y) || y % bandRows == 0 || written(y - 1))
        << "row " << y << " written after an unwritten row of its band";
    rows += written(y) ? 1 : 0;
  }
  EXPECT_EQ(rows, 40);
}

}  // namespace
