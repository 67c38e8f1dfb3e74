#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "EngineReference.h"
#include "InProcessHost.h"
#include "LutLookup.h"
#include "OpenClTesting.h"
#include "PlanarTesting.h"
#include "ProcessConvertToPlanar.h"

namespace {

constexpr int kWidth = 301;
constexpr int kHeight = 223;
constexpr int kBorder = 4;
constexpr OfxRectI kFrame{0, 0, kWidth, kHeight};
// The top of a log I/O space's input: what an infinity becomes.
constexpr float kTop = 68811.0f / 65535.0f;

// The planes' value of a Source value: finite values as they are, NaN as 0, an infinity as the
// nearest end of 0 .. kTop.
float planeValueOf(float v) {
  if (std::isnan(v)) return 0.0f;
  if (std::isinf(v)) return v > 0.0f ? kTop : 0.0f;
  return v;
}

// Planes whose every element is a sentinel, so that untouched elements show.
Planes sentinelPlanes(int width, int height, int border) {
  Planes planes(width, height, border);
  for (auto& plane : planes.data) plane.assign(plane.size(), -12345.0f);
  return planes;
}

// Runs ProcessConvertToPlanar over the window into a sentinel-filled buffer and returns its planes.
Planes convertToPlanar(InProcessHost& host, testhost::Image& source, int width, int height,
                       const OfxRectI& window) {
  auto buffer = PlanarPixelCPU::create(host.effect(), width, height, kBorder);
  sentinelPlanes(width, height, kBorder).storeInto(*buffer);
  auto image = host.wrap(source);
  ProcessConvertToPlanar stage(host.effect(), {.srcImage = image.get(), .dst = *buffer, .inputTop = kTop});
  runStage(stage, window);
  return Planes::of(*buffer);
}

// The sentinel planes with rows 0 .. rows - 1 taken from the Source, its row index clamped, and
// the border then repeating the edges for the filters that follow. The Source holds NaN and
// infinities in row 2.
Planes expectedPlanes(const testhost::Image& source, int width, int height, int rows) {
  Planes expected = sentinelPlanes(width, height, kBorder);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        expected.at(c, x, y) = planeValueOf(source.at(x, std::min(y, source.height() - 1))[c]);
  extendEdgesReference(expected);
  return expected;
}

class ConvertToPlanarTest : public ::testing::TestWithParam<unsigned> {
 protected:
  ConvertToPlanarTest() : host(GetParam()) {}
  InProcessHost host;
};

TEST_P(ConvertToPlanarTest, CopiesRedGreenBlueBitForBitAndExtendsTheEdges) {
  testhost::Image source = randomImage(kWidth, kHeight, 41);
  EXPECT_TRUE(sameBits(expectedPlanes(source, kWidth, kHeight, kHeight),
                       convertToPlanar(host, source, kWidth, kHeight, kFrame)));
}

// Rows of a buffer taller than the Source repeat the Source's last row.
TEST_P(ConvertToPlanarTest, ClampsTheSourceRow) {
  testhost::Image source = randomImage(20, 10, 42);
  EXPECT_TRUE(
      sameBits(expectedPlanes(source, 20, 12, 12), convertToPlanar(host, source, 20, 12, {0, 0, 20, 12})));
}

INSTANTIATE_TEST_SUITE_P(Threads, ConvertToPlanarTest, ::testing::Values(1u, 16u));

// The rule every back end applies as the Source enters the planes, decided on the bits: every
// kind of NaN becomes 0, each infinity the nearest end of 0 .. top, and every finite value keeps
// its bits, from the subnormals to the largest floats and past the top.
TEST(FiniteInput, NaNBecomesZeroInfinitiesTheNearestEndAndFiniteValuesStay) {
  auto fromBits = [](uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  };
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float value, expected;
  } nonFinite[] = {{"quiet NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f},
                   {"signalling NaN", std::numeric_limits<float>::signaling_NaN(), 0.0f},
                   {"negative NaN", fromBits(0xFFC00000u), 0.0f},
                   {"NaN with the lowest payload", fromBits(0x7F800001u), 0.0f},
                   {"+infinity", kInf, kTop},
                   {"-infinity", -kInf, 0.0f}};
  for (const Case& c : nonFinite)
    EXPECT_EQ(bitsOf(pixelmath::finiteInput(c.value, kTop)), bitsOf(c.expected)) << c.what;
  const float finite[] = {0.0f,
                          -0.0f,
                          std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::denorm_min(),
                          0.5f,
                          -7.0f,
                          kTop,
                          std::nextafter(kTop, 2.0f),
                          1e30f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest()};
  for (float v : finite) EXPECT_EQ(bitsOf(pixelmath::finiteInput(v, kTop)), bitsOf(v)) << v;
}

// An infinity becomes the input at which the I/O space's first table stops: there the
// code-indexed rule reads its last entry, and the lin-range rule what it reads for the largest
// float.
TEST(FiniteInput, TheTopIsWhereTheIoSpacesFirstTableEnds) {
  std::vector<float> codeIndexed(pixelmath::kCodeIndexedEntries);
  std::vector<float> linRange(pixelmath::kLinRangeEntries);
  std::iota(codeIndexed.begin(), codeIndexed.end(), 0.0f);
  std::iota(linRange.begin(), linRange.end(), 0.0f);
  EXPECT_EQ(pixelmath::lookupCodeIndexedCpu(codeIndexed.data(), pixelmath::ioInputTop(0)),
            codeIndexed.back());
  EXPECT_EQ(pixelmath::lookupLinRangeCpu(linRange.data(), pixelmath::ioInputTop(1)),
            pixelmath::lookupLinRangeCpu(linRange.data(), std::numeric_limits<float>::max()));
}

// An abort stops each worker at the row whose poll reports it: on one worker the rows before it
// are complete and the rest untouched.
TEST(ConvertToPlanarAbortTest, StopsAtTheRowWhosePollAborts) {
  InProcessHost host(1);
  testhost::Image source = randomImage(kWidth, kHeight, 45);
  host.abortAfterPolls(17);
  EXPECT_TRUE(sameBits(expectedPlanes(source, kWidth, kHeight, 17),
                       convertToPlanar(host, source, kWidth, kHeight, kFrame)));
  EXPECT_EQ(host.abortPolls(), 18);
}

// On 16 workers every granted poll converts one row and each band stops at its first refusal,
// so exactly the granted number of rows is written, each band from its first row on.
TEST(ConvertToPlanarAbortTest, EveryWorkerStopsItsBandAtItsFirstAbortedPoll) {
  InProcessHost host(16);
  testhost::Image source = randomImage(kWidth, kHeight, 48);
  host.abortAfterPolls(40);

  const Planes planes = convertToPlanar(host, source, kWidth, kHeight, kFrame);

  const int bandRows = (kHeight + 15) / 16;
  auto written = [&](int y) {
    return bitsOf(planes.at(0, 0, y)) == bitsOf(planeValueOf(source.at(0, y)[0]));
  };
  int rows = 0;
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_TRUE(!written(y) || y % bandRows == 0 || written(y - 1))
        << "row " << y << " written after an unwritten row of its band";
    rows += written(y) ? 1 : 0;
  }
  EXPECT_EQ(rows, 40);
}

}  // namespace

namespace {

class ConvertToPlanarOpenCLTest : public ::testing::TestWithParam<OddSize> {};

// The same values as the CPU path: finite values bit for bit, NaN and infinities made finite.
TEST_P(ConvertToPlanarOpenCLTest, CopiesRedGreenAndBlueAsTheCpuDoes) {
  OpenClQueue queue;
  REQUIRE_OPENCL(queue);
  InProcessHost host;
  const OddSize size = GetParam();
  testhost::Image source = randomImage(size.width, size.height, 12);
  DeviceBuffer sourceBuffer(queue, source.byteCount(), source.data());
  DevicePlanes planes(queue, sentinelPlanes(size.width, size.height, 0));
  auto image = host.wrap(source, sourceBuffer.mem());
  ProcessConvertToPlanar stage(host.effect(),
                               {.srcImage = image.get(), .dst = planes.view(), .inputTop = kTop});
  runStageOpenCl(stage, {0, 0, size.width, size.height}, queue);

  Planes expected(size.width, size.height, 0);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) expected.at(c, x, y) = planeValueOf(source.pixel(x, y)[c]);
  EXPECT_TRUE(sameBits(expected, planes.read()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConvertToPlanarOpenCLTest, ::testing::ValuesIn(kOddSizes),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace
