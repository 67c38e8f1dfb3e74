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

class PlanarConversionTest : public ::testing::TestWithParam<unsigned> {
 protected:
  PlanarConversionTest() : host(GetParam()) {}

  // Runs ProcessConvertToPlanar over the window into a sentinel-filled buffer and returns it.
  Planes toPlanar(testhost::Image& source, int width, int height, const OfxRectI& window) {
    auto buffer = PlanarPixelCPU::create(host.effect(), width, height, kBorder);
    sentinelPlanes(width, height, kBorder).storeInto(*buffer);
    auto image = host.wrap(source);
    ProcessConvertToPlanar stage(host.effect());
    stage.srcImage = image.get();
    stage.dst = *buffer;
    runStage(stage, window);
    return Planes::of(*buffer);
  }

  // Runs ProcessConvertFromPlanarAlpha over the window into `output` from the planes and alpha.
  void fromPlanar(const Planes& planes, testhost::Image& alpha, testhost::Image& output,
                  const OfxRectI& window) {
    auto buffer =
        PlanarPixelCPU::create(host.effect(), planes.imageWidth(), planes.imageHeight(), planes.border);
    planes.storeInto(*buffer);
    auto alphaImage = host.wrap(alpha);
    auto outputImage = host.wrap(output);
    ProcessConvertFromPlanarAlpha stage(host.effect(), *buffer, outputImage.get(), alphaImage.get());
    runStage(stage, window);
  }

  InProcessHost host;
};

TEST_P(PlanarConversionTest, ToPlanarCopiesRedGreenBlueBitForBitAndLeavesTheBorder) {
  testhost::Image source = randomImage(kWidth, kHeight, 41);

  const Planes planes = toPlanar(source, kWidth, kHeight, kFrame);

  Planes expected = sentinelPlanes(kWidth, kHeight, kBorder);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) expected.at(c, x, y) = source.at(x, y)[c];
  EXPECT_TRUE(sameBits(expected, planes));
}

// Rows of a buffer taller than the Source repeat the Source's last row.
TEST_P(PlanarConversionTest, ToPlanarClampsTheSourceRow) {
  testhost::Image source = randomImage(20, 10, 42);

  const Planes planes = toPlanar(source, 20, 12, {0, 0, 20, 12});

  Planes expected = sentinelPlanes(20, 12, kBorder);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      for (int c = 0; c < 3; ++c) expected.at(c, x, y) = source.at(x, std::min(y, 9))[c];
  EXPECT_TRUE(sameBits(expected, planes));
}

TEST_P(PlanarConversionTest, FromPlanarWritesTheWindowWithTheAlphaOfTheOtherImage) {
  Planes planes(kWidth, kHeight, kBorder);
  planes.fillRandom(43, -2.0f, 2.0f);
  planes.at(0, 5, 5) = std::numeric_limits<float>::quiet_NaN();
  planes.at(1, 6, 5) = -kInf;
  testhost::Image alpha = randomImage(kWidth, kHeight, 44);
  testhost::Image output(kWidth, kHeight, testhost::nanPixel());
  const OfxRectI window{3, 1, 250, 200};

  fromPlanar(planes, alpha, output, window);

  testhost::Image expected(kWidth, kHeight, testhost::nanPixel());
  for (int y = window.y1; y < window.y2; ++y)
    for (int x = window.x1; x < window.x2; ++x)
      expected.set(x, y, {planes.at(0, x, y), planes.at(1, x, y), planes.at(2, x, y), alpha.at(x, y)[3]});
  expectSameBits(expected, output);
}

INSTANTIATE_TEST_SUITE_P(Threads, PlanarConversionTest, ::testing::Values(1u, 16u));

// An abort stops each worker at the row whose poll reports it: on one worker the rows before it
// are complete and the rest untouched.
TEST(PlanarConversionAbortTest, ToPlanarStopsAtTheRowWhosePollAborts) {
  InProcessHost host(1);
  testhost::Image source = randomImage(kWidth, kHeight, 45);
  auto buffer = PlanarPixelCPU::create(host.effect(), kWidth, kHeight, kBorder);
  const Planes sentinel = sentinelPlanes(kWidth, kHeight, kBorder);
  sentinel.storeInto(*buffer);
  auto image = host.wrap(source);
  ProcessConvertToPlanar stage(host.effect());
  stage.srcImage = image.get();
  stage.dst = *buffer;
  host.abortAfterPolls(17);

  runStage(stage, kFrame);

  Planes expected = sentinel;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) expected.at(c, x, y) = source.at(x, y)[c];
  EXPECT_TRUE(sameBits(expected, *buffer));
  EXPECT_EQ(host.abortPolls(), 18);
}

TEST(PlanarConversionAbortTest, FromPlanarStopsAtTheRowWhosePollAborts) {
  InProcessHost host(1);
  Planes planes(kWidth, kHeight, kBorder);
  planes.fillRandom(46, -1.0f, 1.0f);
  auto buffer = PlanarPixelCPU::create(host.effect(), kWidth, kHeight, kBorder);
  planes.storeInto(*buffer);
  testhost::Image alpha = randomImage(kWidth, kHeight, 47);
  testhost::Image output(kWidth, kHeight, testhost::nanPixel());
  auto alphaImage = host.wrap(alpha);
  auto outputImage = host.wrap(output);
  ProcessConvertFromPlanarAlpha stage(host.effect(), *buffer, outputImage.get(), alphaImage.get());
  host.abortAfterPolls(9);

  runStage(stage, kFrame);

  testhost::Image expected(kWidth, kHeight, testhost::nanPixel());
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < kWidth; ++x)
      expected.set(x, y, {planes.at(0, x, y), planes.at(1, x, y), planes.at(2, x, y), alpha.at(x, y)[3]});
  expectSameBits(expected, output);
}

// On 16 workers every granted poll converts one row and each band stops at its first refusal,
// so exactly the granted number of rows is written, each band from its first row on.
TEST(PlanarConversionAbortTest, EveryWorkerStopsItsBandAtItsFirstAbortedPoll) {
  InProcessHost host(16);
  testhost::Image source = randomImage(kWidth, kHeight, 48);
  auto buffer = PlanarPixelCPU::create(host.effect(), kWidth, kHeight, kBorder);
  sentinelPlanes(kWidth, kHeight, kBorder).storeInto(*buffer);
  auto image = host.wrap(source);
  ProcessConvertToPlanar stage(host.effect());
  stage.srcImage = image.get();
  stage.dst = *buffer;
  host.abortAfterPolls(40);

  runStage(stage, kFrame);

  const Planes planes = Planes::of(*buffer);
  const int bandRows = (kHeight + 15) / 16;
  int written = 0;
  for (int y = 0; y < kHeight; ++y) {
    const bool rowWritten = bitsOf(planes.at(0, 0, y)) == bitsOf(source.at(0, y)[0]);
    const bool previousWritten =
        y % bandRows == 0 || bitsOf(planes.at(0, 0, y - 1)) == bitsOf(source.at(0, y - 1)[0]);
    EXPECT_TRUE(!rowWritten || previousWritten)
        << "row " << y << " written after an unwritten row of its band";
    written += rowWritten ? 1 : 0;
  }
  EXPECT_EQ(written, 40);
}

}  // namespace
