// Gate-weave tables, geometry, Lanczos weight, and ProcessPixelInterpolate against a plain
// single-threaded reference written from the formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

#include "InProcessHost.h"
#include "PlanarTesting.h"
#include "ProcessPixelInterpolate.h"
#include "WeaveMath.h"

namespace {

using pixelmath::lanczosWeight;

// Both tables start at exactly 0, so frame 0 has no displacement, and they average to about 0, so
// a full cycle of frames leaves no net shift of the picture.
TEST(GateWeaveTables, ExtremesSpotValuesAndMeans) {
  for (const auto* table : {&gateWeaveX, &gateWeaveY}) {
    EXPECT_EQ((*table)[0], 0.0f);
    // The 0.0 start value makes accumulate add in double; a float start would round after each
    // addition and blur a mean that is held to 1e-6.
    const double mean = std::accumulate(table->begin(), table->end(), 0.0) / kGateWeaveFrames;
    EXPECT_NEAR(mean, 0.0, 1e-6);
  }
  EXPECT_EQ(std::min_element(gateWeaveX.begin(), gateWeaveX.end()) - gateWeaveX.begin(), 4);
  EXPECT_EQ(std::max_element(gateWeaveX.begin(), gateWeaveX.end()) - gateWeaveX.begin(), 199);
  EXPECT_EQ(std::min_element(gateWeaveY.begin(), gateWeaveY.end()) - gateWeaveY.begin(), 8);
  EXPECT_EQ(std::max_element(gateWeaveY.begin(), gateWeaveY.end()) - gateWeaveY.begin(), 232);
  struct Entry {
    const std::array<float, kGateWeaveFrames>* table;
    int index;
    float value;
  };
  const Entry entries[] = {{&gateWeaveX, 4, -0.515109f},     {&gateWeaveX, 199, 0.633268f},
                           {&gateWeaveX, 1, -0.0287195f},    {&gateWeaveX, 54, -0.00155883f},
                           {&gateWeaveX, 239, -0.0812097f},  {&gateWeaveY, 8, -0.698462f},
                           {&gateWeaveY, 232, 0.791528f},    {&gateWeaveY, 99, 0.1f},
                           {&gateWeaveY, 226, -0.00137928f}, {&gateWeaveY, 239, 0.519861f}};
  for (const Entry& e : entries) EXPECT_EQ((*e.table)[e.index], e.value) << "index " << e.index;
}

TEST(WeaveGeometry, FrameSelectsTheTableEntryModulo240) {
  const float w = 4096.0f, h = 2160.0f;
  struct Case {
    uint64_t frame;
    int entry;
  };
  // 2^64 leaves 16 on division by 240, so UINT64_MAX, one less, selects entry 15. The remainder
  // has to be taken on the unsigned value: read as signed it would be -1, an index before the
  // table.
  const Case cases[] = {{0, 0}, {199, 199}, {199 + 240, 199}, {232 + 240 * 1000, 232}, {UINT64_MAX, 15}};
  for (const Case& c : cases) {
    const WeaveGeometry g = cpuWeaveGeometry(c.frame, 1.0f, 1.0f, 1.0f, w, h);
    EXPECT_EQ(g.xCenter, gateWeaveX[c.entry] + w * 0.5f) << "frame " << c.frame;
    EXPECT_EQ(g.yCenter, gateWeaveY[c.entry] + h * 0.5f) << "frame " << c.frame;
  }
}

// Each axis asks for size / (size - 2 x weave x amplitude), and the larger of the two serves both.
// At 4096 x 2160 the height decides, 2160 / 2158 = 1.00093 against 4096 / 4094 = 1.00049; at 1000
// x 4000 the width does. Weave 0 needs no margin and gives exactly 1.
TEST(WeaveGeometry, MagnificationKeepsAWeaveMarginOnTheTighterAxis) {
  EXPECT_EQ(cpuWeaveGeometry(0, 1.0f, 1.0f, 1.0f, 4096.0f, 2160.0f).zoom, 2160.0f / 2158.0f);
  EXPECT_EQ(cpuWeaveGeometry(0, 1.0f, 1.0f, 1.0f, 1000.0f, 4000.0f).zoom, 1000.0f / 998.0f);
  EXPECT_EQ(cpuWeaveGeometry(0, 0.0f, 1.0f, 1.0f, 1920.0f, 1080.0f).zoom, 1.0f);
}

TEST(LanczosWeight, HalfWayWeightsAndTheRadius) {
  // For a sample half way between pixels the distances run 3.5, 2.5, 1.5, 0.5, -0.5, -1.5, -2.5.
  // The first lies beyond the radius of 3 and weighs 0; the rest pair up by symmetry.
  const float expected[7] = {0.0f, 0.0243f, -0.1351f, 0.6079f, 0.6079f, -0.1351f, 0.0243f};
  float sum = 0.0f;
  for (int k = 0; k < 7; ++k) {
    const float weight = lanczosWeight(3.5f - static_cast<float>(k));
    EXPECT_NEAR(weight, expected[k], 5e-5) << "tap " << k;
    sum += weight;
  }
  // The weights do not add up to 1, which is why the reference divides by their total: without
  // that, a flat area would lose about 0.6 percent here on each axis.
  EXPECT_NEAR(sum, 0.9943f, 5e-5);
  EXPECT_EQ(lanczosWeight(0.0f), 1.0f);
  // The sine is 0 only at an exact multiple of pi, which a float cannot hold, hence the tolerance.
  // One float past 3 the cut-off applies and the weight is exactly 0.
  EXPECT_NEAR(lanczosWeight(1.0f), 0.0f, 1e-6);
  EXPECT_NEAR(lanczosWeight(3.0f), 0.0f, 1e-6);
  EXPECT_EQ(lanczosWeight(std::nextafter(3.0f, 4.0f)), 0.0f);
  EXPECT_EQ(lanczosWeight(-3.5f), 0.0f);
  EXPECT_EQ(lanczosWeight(-0.75f), lanczosWeight(0.75f));
}

// ---- ProcessPixelInterpolate ----

float referenceLanczos(float d) {
  // The formula below is 0 / 0 at distance 0, so its limit is returned directly.
  if (d == 0.0f) return 1.0f;
  if (d < -3.0f || d > 3.0f) return 0.0f;
  const float a = d * 3.1415927f;
  return 3.0f * std::sin(a) * std::sin(a / 3.0f) / (a * a);
}

// The reference ignores cpus, which goes only to the host, so a case with 16 threads must give the
// same bits as single-threaded code.
struct WeaveParams {
  unsigned cpus;
  uint64_t frame;
  float weave, amplitudeX, amplitudeY;
};

void PrintTo(const WeaveParams& p, std::ostream* os) {
  *os << p.cpus << " threads, frame " << p.frame << ", weave " << p.weave << ", amplitudes " << p.amplitudeX
      << " and " << p.amplitudeY;
}

// Every destination pixel sampled from the whole padded source plane, 49 taps with their own
// weights, rows outer and columns inner.
Planes referenceWeave(const Planes& src, const WeaveParams& p) {
  Planes dst(src.imageWidth(), src.imageHeight(), src.border);
  const float w = static_cast<float>(src.imageWidth()), h = static_cast<float>(src.imageHeight());
  const int f = static_cast<int>(p.frame % 240);
  const float xCenter = p.weave * p.amplitudeX * gateWeaveX[f] + w * 0.5f;
  const float yCenter = p.weave * p.amplitudeY * gateWeaveY[f] + h * 0.5f;
  const float t = p.weave + p.weave;
  // The denominators stay positive only while 2 x weave x amplitude is below the image size; the
  // callers here keep it at 2 or less.
  const float zoom = std::max(h / (h - t * p.amplitudeY), w / (w - t * p.amplitudeX));
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < src.imageHeight(); ++y)
      for (int x = 0; x < src.imageWidth(); ++x) {
        // The pixel's offset from the image centre is divided by the zoom, then moved to the weave
        // centre and into padded coordinates. The sum is formed in double and rounded to float
        // once, which the bit comparison depends on. With zoom 1, no weave, width 32 and border 4,
        // x = 10 gives (10 - 16) + 4 + 16 = 14, the same pixel in the padded plane.
        const auto sx = static_cast<float>((x - double{w} * 0.5) / zoom + src.border + double{xCenter});
        const auto sy = static_cast<float>((y - double{h} * 0.5) / zoom + src.border + double{yCenter});
        const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
        float sum = 0.0f, total = 0.0f;
        for (int yj = y0 - 3; yj <= y0 + 3; ++yj)
          for (int xi = x0 - 3; xi <= x0 + 3; ++xi) {
            const float weight =
                referenceLanczos(sx - static_cast<float>(xi)) * referenceLanczos(sy - static_cast<float>(yj));
            // Only the index is held to the plane; the weight above keeps the unclamped distance,
            // so taps past the edge repeat the edge pixel with their own weights.
            const int row = std::clamp(yj, 0, src.height - 1), col = std::clamp(xi, 0, src.width - 1);
            sum += weight * src.data[c][static_cast<size_t>(row) * static_cast<size_t>(src.width) + col];
            total += weight;
          }
        dst.at(c, x, y) = sum / total;
      }
  return dst;
}

class PixelInterpolateStage : public ::testing::TestWithParam<WeaveParams> {};

TEST_P(PixelInterpolateStage, EqualsTheSingleThreadedReference) {
  const WeaveParams& p = GetParam();
  InProcessHost host(p.cpus);
  Planes src(256, 256, 6);
  src.fillRandom(41, 0.0f, 1.0f);
  Planes dst(256, 256, 6);
  const Planes expected = referenceWeave(src, p);

  ProcessPixelInterpolate stage(host.effect(), {.src = viewOf(src),
                                                .dst = viewOf(dst),
                                                .frameIdx = p.frame,
                                                .weave = p.weave,
                                                .amplitudeX = p.amplitudeX,
                                                .amplitudeY = p.amplitudeY,
                                                .srcBounds = {0, 0, 256, 256}});
  runStage(stage, {0, 0, 256, 256});
  EXPECT_TRUE(sameBits(expected, dst));
}

// Frame 1000 reads entry 40 and UINT64_MAX entry 15. In the fourth case the amplitudes differ, so
// on the square image the x axis sets the zoom: 256 / (256 - 1.11) against 256 / (256 - 0.37).
INSTANTIATE_TEST_SUITE_P(FramesAndThreads, PixelInterpolateStage,
                         ::testing::Values(WeaveParams{1, 0, 1.0f, 1.0f, 1.0f},
                                           WeaveParams{16, 199, 1.0f, 1.0f, 1.0f},
                                           WeaveParams{16, 232, 1.0f, 1.0f, 1.0f},
                                           WeaveParams{16, UINT64_MAX, 0.37f, 1.5f, 0.5f},
                                           WeaveParams{1, 1000, 0.8f, 1.0f, 1.0f}));

// The stage over the whole of src into dst, at amplitude 1 on both axes.
void weaveWholeImage(InProcessHost& host, Planes& src, Planes& dst, uint64_t frame, float weave) {
  const OfxRectI image{0, 0, src.imageWidth(), src.imageHeight()};
  ProcessPixelInterpolate stage(host.effect(), {.src = viewOf(src),
                                                .dst = viewOf(dst),
                                                .frameIdx = frame,
                                                .weave = weave,
                                                .amplitudeX = 1.0f,
                                                .amplitudeY = 1.0f,
                                                .srcBounds = image});
  runStage(stage, image);
}

TEST(PixelInterpolate, WholeSamplePositionsReturnTheSourceUpToTheTinyWholeDistanceWeights) {
  // Weave 0 on an image the magnification leaves alone: every sample lies on a source pixel.
  InProcessHost host(1);
  Planes src(32, 16, 4);
  src.fillRandom(5, 0.0f, 1.0f);
  Planes dst(32, 16, 4);
  // Weave 0 cancels whatever the tables hold for frame 17 and makes the zoom size / size = 1.
  weaveWholeImage(host, src, dst, 17, 0.0f);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_NEAR(dst.at(c, x, y), src.at(c, x, y), 1e-5) << x << "," << y;
}

TEST(PixelInterpolate, OnlyTheWindowIsWritten) {
  InProcessHost host(1);
  Planes src(64, 64, 4);
  src.fillRandom(6, 0.0f, 1.0f);
  Planes dst(64, 64, 4);
  // The old contents lie between 5 and 6, away from the source's 0 to 1, so a pixel written
  // outside the window cannot pass for an untouched one.
  dst.fillRandom(7, 5.0f, 6.0f);
  Planes expected = referenceWeave(src, {1, 30, 1.0f, 1.0f, 1.0f});
  const Planes before(dst);
  // The loops run from -4 to 67 to take in the border of 4 on each side, which must keep its old
  // values too.
  for (int c = 0; c < 3; ++c)
    for (int y = -4; y < 68; ++y)
      for (int x = -4; x < 68; ++x)
        if (x < 10 || x >= 50 || y < 20 || y >= 30) expected.at(c, x, y) = before.at(c, x, y);
  ProcessPixelInterpolate stage(host.effect(), {.src = viewOf(src),
                                                .dst = viewOf(dst),
                                                .frameIdx = 30,
                                                .weave = 1.0f,
                                                .amplitudeX = 1.0f,
                                                .amplitudeY = 1.0f,
                                                .srcBounds = {0, 0, 64, 64}});
  runStage(stage, {10, 20, 50, 30});
  EXPECT_TRUE(sameBits(expected, dst));
}

// Amounts far beyond the range, infinite or not a number send the sample positions far outside
// the planes or make them NaN. The taps still stay inside the padded plane, and every pixel is
// made from the source's values: finite, within the source's range.
TEST(PixelInterpolate, AmountsFarOutOfRangeKeepEveryTapInsideThePlane) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // By the reference's formulas 3e9 makes the zoom about -2.7e-9, from 16 / (16 - 6e9), and
  // dividing an offset of -16 by that gives 6e9, past the range of int. 3.4e38 is finite but
  // overflows to infinity when doubled.
  const float amounts[] = {3e9f, -3e9f, 3.4e38f, kInf, -kInf, std::numeric_limits<float>::quiet_NaN()};
  InProcessHost host(1);
  Planes src(32, 16, 4);
  src.fillRandom(8, 0.0f, 1.0f);
  // Frame 0 has table entries of 0, and an infinite weave times 0 is NaN; frame 199 has the
  // largest x entry, so there the x centre becomes infinite instead.
  for (float weave : amounts)
    for (uint64_t frame : {uint64_t{0}, uint64_t{199}}) {
      SCOPED_TRACE(testing::Message() << "weave " << weave << ", frame " << frame);
      Planes dst(32, 16, 4);
      weaveWholeImage(host, src, dst, frame, weave);
      for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 32; ++x) {
            const float v = dst.at(c, x, y);
            ASSERT_FALSE(std::isnan(v)) << "pixel " << x << "," << y;
            // Held taps lie at whole distances, where the float weights are not quite 0 (a few
            // parts in 10^7 with either sign): the normalised sum may stray that far past the range.
            ASSERT_TRUE(v >= -1e-5f && v <= 1.0f + 1e-5f) << "pixel " << x << "," << y << " = " << v;
          }
    }
}

}  // namespace
