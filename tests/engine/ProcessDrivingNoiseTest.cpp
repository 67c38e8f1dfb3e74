// Grain noise generator, grain segment search, and the noise stage against plain
// single-threaded references written from the formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "EngineReference.h"
#include "GrainMath.h"
#include "InProcessHost.h"
#include "NegStockProfile.h"
#include "PlanarTesting.h"
#include "ProcessDrivingNoise.h"

namespace {

using namespace pixelmath;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- Noise generator ----

TEST(GrainNoise, GoldenValuesOfTheFirstPixel) {
  // Pins each step from seed to noise. The low 23 bits of the seed, 0x7DD4F3, divided by 2^23 give
  // 0.9830612. With r = 2 * 0.9830612 - 1 = 0.9661224, the final value agrees with 2.5 * r^3,
  // whereas 2.5 * r would be about 2.4153.
  EXPECT_EQ(hash(0u), 0u);
  const uint32_t seed = hash_seed(0, 0, 0, 0);
  EXPECT_EQ(seed, 0xB9FDD4F3u);
  EXPECT_EQ(floatConstruct(seed), 0.9830612f);
  const float n = generateRandomNumber(0, 0, 0, 0);
  EXPECT_EQ(bitsOf(n), 0x4010488Eu);
  EXPECT_EQ(n, 2.2544284f);
}

TEST(GrainNoise, ChannelTermsHashTheOffsetChannelIndex) {
  // The bits of 1.23, 2.23 and 3.23. Without the offset channel 0 would hash the bits of 0.0f, and
  // hash(0) is 0. Checking the patterns apart from the hashes tells a change in the float sum from
  // a change in the hash.
  const uint32_t patterns[3] = {0x3F9D70A4u, 0x400EB852u, 0x404EB852u};
  const uint32_t hashed[3] = {0x0A6229E6u, 0x32DD3DD3u, 0xCF227AB3u};
  for (uint32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(bitsOf(1.23f + static_cast<float>(c)), patterns[c]) << "channel " << c;
    EXPECT_EQ(noiseChannelTerm(c), hashed[c]) << "channel " << c;
  }
}

// The mask turns 0xABC00000 into 0xAB800000, so the upper bits stay set while the mantissa is
// zero, which shows that they do not affect the result.
TEST(GrainNoise, RangeIsHalfOpenAtPlusMinus2_5) {
  // A hash with its low 23 bits clear gives r = -1; the largest mantissa stays below +2.5.
  EXPECT_EQ(noiseFromSeed(0xABC00000u & 0xFF800000u), -2.5f);
  EXPECT_LT(noiseFromSeed(0x007FFFFFu), 2.5f);
  EXPECT_GT(noiseFromSeed(0x007FFFFFu), 2.49f);
}

TEST(GrainNoise, FramesAgreeingInTheirSeedGiveTheSameNoise) {
  struct Pair {
    uint64_t a, b;
  };
  // Low 32 bits equal; above 2^24 frames that convert to one float.
  const Pair pairs[] = {{7, (uint64_t{1} << 32) + 7}, {16777216, 16777217}};
  // The cast to 32 bits turns 2^32 + 7 into 7. The second pair survives the cast but meets in the
  // conversion to float, where 16777217 rounds to 16777216.
  for (const Pair& p : pairs)
    for (uint32_t c = 0; c < 3; ++c)
      EXPECT_EQ(generateRandomNumber(13, 21, static_cast<uint32_t>(p.a), c),
                generateRandomNumber(13, 21, static_cast<uint32_t>(p.b), c))
          << p.a << " vs " << p.b;
  // Neighbouring small frame numbers must still differ, or a generator that ignores the frame
  // would pass the loop above.
  EXPECT_NE(generateRandomNumber(13, 21, 7, 0), generateRandomNumber(13, 21, 8, 0));
}

// ---- Grain segment search ----

// The specified scan: smallest non-negative difference, first index winning ties.
int scanIndex(float v, const std::vector<float>& domain) {
  const int size = static_cast<int>(domain.size());
  // NaN fails both range checks and later every comparison in the loop, so it ends at index 0.
  // Positive infinity leaves through the second check with the last index.
  if (v < domain[0]) return 0;
  if (v > domain[size - 1]) return size - 1;
  int index = 0;
  float best = 3.4028235e38f;
  for (int i = 0; i < size; ++i) {
    const float diff = v - domain[i];
    // The strict comparison keeps the first of equal differences. On {0.25, 0.5, 0.75, 1} a value
    // of 0.6 gives 0.35, then 0.1, then negative differences, so index 1 wins.
    if (diff >= 0.0f && diff < best) {
      best = diff;
      index = i;
    }
  }
  return index;
}

// Gathers values where a segment search is most likely to slip: each axis entry, the floats
// directly below and above it, and the midpoints between entries, along with special values and
// random ones. The index changes around the entries, so a comparison that is off by one float
// shows there.
std::vector<float> searchProbes(const std::vector<float>& axis) {
  std::vector<float> probes = {
      kNaN,         kInf, -kInf, 0.0f, -0.0f, 1.0f, 2.0f, -1.0f, std::numeric_limits<float>::denorm_min(),
      3.4028235e38f};
  for (size_t i = 0; i < axis.size(); ++i) {
    probes.push_back(axis[i]);
    probes.push_back(std::nextafter(axis[i], -kInf));
    probes.push_back(std::nextafter(axis[i], kInf));
    if (i + 1 < axis.size()) probes.push_back(0.5f * (axis[i] + axis[i + 1]));
  }
  // The fixed seed repeats the same 20000 values on each run, and their range reaches below 0 and
  // above 1.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> dist(-0.1f, 1.2f);
  for (int i = 0; i < 20000; ++i) probes.push_back(dist(rng));
  return probes;
}

TEST(GrainSegmentSearch, MatchesTheScanOnEveryStockAxis) {
  for (int stock = 0; stock < 4; ++stock) {
    const std::vector<float>& axis = findNegStockProfile(stock)->grainAxis;
    // ASSERT ends the test at the first mismatch instead of reporting thousands of probes.
    for (float v : searchProbes(axis))
      ASSERT_EQ(findNearestNeighbourIndex(v, axis.data(), static_cast<int>(axis.size())), scanIndex(v, axis))
          << "stock " << stock << " v " << v;
  }
}

// Despite its name the search rounds down rather than to the nearest entry: 0.7499 stays at index
// 1 although 0.75 is much closer. Values below the axis and NaN give 0, values above it the last
// index.
TEST(GrainSegmentSearch, EdgeRules) {
  const std::vector<float> axis = {0.25f, 0.5f, 0.75f, 1.0f};
  struct Case {
    float v;
    int index;
  };
  const Case cases[] = {{kNaN, 0},    {-kInf, 0}, {0.0f, 0}, {0.25f, 0}, {0.5f, 1},
                        {0.7499f, 1}, {1.0f, 3},  {1.5f, 3}, {kInf, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(findNearestNeighbourIndex(c.v, axis.data(), 4), c.index) << "v " << c.v;
}

TEST(GrainSegmentSearch, DifferencesThatRoundAlikeGoToTheFirstIndex) {
  // 0.5 - 2^-31 and 0.5 - 2^-30 both round to 0.5: the scan keeps index 0.
  const std::vector<float> axis = {std::ldexp(1.0f, -31), std::ldexp(1.0f, -30), 0.75f, 1.0f};
  // Going by the axis values alone, index 1 would be the last entry not above 0.5. The rule works
  // on rounded differences, which are equal here, so a faster search has to step back to the first
  // of them.
  EXPECT_EQ(scanIndex(0.5f, axis), 0);
  EXPECT_EQ(findNearestNeighbourIndex(0.5f, axis.data(), 4), 0);
}

TEST(GrainSigma, FollowsTheSegmentLineAboveTheFloor) {
  EXPECT_EQ(grainSigma(0.5f, 0.01f, 0.2f), 0.5f * 0.2f + 0.01f);
  EXPECT_EQ(grainSigma(0.0f, 0.0f, 0.5f), 0.002f);
  EXPECT_EQ(grainSigma(-1.0f, 0.001f, 0.5f), 0.002f);
  EXPECT_EQ(grainSigma(1.0f, 0.0f, kNaN), 0.002f);
}

// ---- ProcessDrivingNoise ----

struct GrainTables {
  // One axis serves the three channels, and each slope and intercept vector needs an entry for
  // each axis entry, since the index found on the axis is used in them directly.
  std::vector<float> domain;
  std::array<std::vector<float>, 3> slope;
  std::array<std::vector<float>, 3> intercept;
};

// The values hold pointers into the tables and views of the planes, so both must outlive the
// stage. The stage writes straight into the noise planes passed here.
ProcessDrivingNoise::Values valuesOf(const GrainTables& t, const MeanIntraCorrelation& m, Planes& driving,
                                     Planes& noise, uint64_t frame, const OfxRectI& srcBounds) {
  return {.domain = t.domain.data(),
          .domainSize = static_cast<int>(t.domain.size()),
          .slope = {t.slope[0].data(), t.slope[1].data(), t.slope[2].data()},
          .intercept = {t.intercept[0].data(), t.intercept[1].data(), t.intercept[2].data()},
          .meanIntraCorrelation = m,
          .driving = viewOf(driving),
          .noise = viewOf(noise),
          .frameIdx = frame,
          .srcBounds = srcBounds};
}

GrainTables randomGrainTables() {
  GrainTables t;
  t.domain = findNegStockProfile(1)->grainAxis;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> slope(-0.1f, 0.1f);
  std::uniform_real_distribution<float> intercept(-0.01f, 0.05f);
  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < t.domain.size(); ++i) {
      t.slope[c].push_back(slope(rng));
      t.intercept[c].push_back(intercept(rng));
    }
  return t;
}

// Driving values across the axis, with the special values at a few places.
Planes drivingPlanes(int width, int height, int border) {
  Planes planes(width, height, border);
  planes.fillRandom(3, -0.1f, 1.2f);
  const float specials[] = {kNaN, kInf, -kInf, 0.0f, 1.0f, findNegStockProfile(1)->grainAxis[17]};
  // Places the six values at (1, 1), (3, 2) and so on to (11, 6), cycling through the channels.
  // They lie in rows 1 to 6, so the full-frame cases are the ones that meet them.
  for (int i = 0; i < 6; ++i) planes.at(i % 3, 2 * i + 1, i + 1) = specials[i];
  return planes;
}

// Computes the noise one pixel at a time with the linear scan, as the yardstick for the stage. It
// starts from a copy of the earlier noise, so pixels outside the rectangle keep their contents.
Planes referenceDrivingNoise(const Planes& driving, const Planes& noiseBefore, const GrainTables& t,
                             const MeanIntraCorrelation& m, uint64_t frameIdx, const OfxRectI& rect) {
  Planes out(noiseBefore);
  const auto frame = static_cast<uint32_t>(frameIdx);
  for (int y = rect.y1; y < rect.y2; ++y)
    for (int x = rect.x1; x < rect.x2; ++x) {
      // The noise of all three channels has to be known before coupling, because each output mixes
      // in the other two.
      float n[3];
      for (int c = 0; c < 3; ++c) {
        const float v = driving.at(c, x, y);
        const int i = scanIndex(v, t.domain);
        // The floor must be the first argument: std::max returns its first argument when the
        // comparison with NaN is false, so a NaN driving value yields 0.002.
        const float sigma = std::max(0.002f, t.slope[c][i] * v + t.intercept[c][i]);
        n[c] = generateRandomNumber(static_cast<uint32_t>(x), static_cast<uint32_t>(y), frame,
                                    static_cast<uint32_t>(c)) *
               sigma;
      }
      // Weight 0 links red and green, weight 1 green and blue, weight 2 blue and red. The grouping
      // of the sums matters because float addition is not associative and the comparison is bit
      // for bit.
      const float* w = m.val;
      out.at(0, x, y) = (w[0] * n[1] + n[0]) + w[2] * n[2];
      out.at(1, x, y) = (w[0] * n[0] + n[1]) + w[1] * n[2];
      out.at(2, x, y) = (w[1] * n[1] + n[2]) + w[2] * n[0];
    }
  return out;
}

struct StageCase {
  unsigned cpus;
  OfxRectI window;
};

// GoogleTest finds this by argument-dependent lookup and prints the case in words instead of as
// raw bytes.
void PrintTo(const StageCase& c, std::ostream* os) {
  *os << c.cpus << " threads, window " << c.window.x1 << "," << c.window.y1 << " to " << c.window.x2 << ","
      << c.window.y2;
}

class DrivingNoiseStage : public ::testing::TestWithParam<StageCase> {};

TEST_P(DrivingNoiseStage, EqualsTheSingleThreadedReference) {
  const StageCase& sc = GetParam();
  InProcessHost host(sc.cpus);
  const GrainTables t = randomGrainTables();
  const MeanIntraCorrelation m{{0.3f, -0.2f, 0.15f}};
  Planes driving = drivingPlanes(256, 256, 4);
  Planes noise(256, 256, 4);
  // Random earlier contents make a pixel that is wrongly written or wrongly skipped stand out.
  noise.fillRandom(9, -1.0f, 1.0f);
  const uint64_t frame = 1234567;
  // The noise's border repeats its edges afterwards, for the grain filter's vertical pass.
  Planes expected = referenceDrivingNoise(driving, noise, t, m, frame, sc.window);
  // Applies to the empty windows as well: there the image area must keep its contents while the
  // border still has to repeat the edges.
  extendEdgesReference(expected);

  // The source bounds stay the full frame while the window varies.
  ProcessDrivingNoise stage(host.effect(), valuesOf(t, m, driving, noise, frame, {0, 0, 256, 256}));
  runStage(stage, sc.window);
  EXPECT_TRUE(sameBits(expected, noise));
}

// The last two windows are empty, one with zero width and one with zero height; the third leaves a
// margin around the written area.
INSTANTIATE_TEST_SUITE_P(Threads, DrivingNoiseStage,
                         ::testing::Values(StageCase{1, {0, 0, 256, 256}}, StageCase{16, {0, 0, 256, 256}},
                                           StageCase{1, {5, 7, 200, 101}}, StageCase{16, {0, 0, 0, 256}},
                                           StageCase{16, {0, 40, 256, 40}}));

// The stage searches many pixels at once; every probe of the scalar search's tests, on every stock
// axis, on an axis of no power-of-two size and on one whose differences round alike, must find the
// scan's segment in the stage too.
TEST(DrivingNoise, EveryPixelFindsTheScansSegment) {
  std::vector<std::vector<float>> axes;
  for (int stock = 0; stock < 4; ++stock) axes.push_back(findNegStockProfile(stock)->grainAxis);
  std::vector<float> odd;
  // The 37 entries run evenly from 0.001 to about 0.973.
  for (int i = 0; i < 37; ++i) odd.push_back(0.001f + 0.027f * static_cast<float>(i));
  axes.push_back(odd);
  axes.push_back({std::ldexp(1.0f, -31), std::ldexp(1.0f, -30), std::ldexp(1.0f, -29), 0.75f, 1.0f});
  InProcessHost host(4);
  const MeanIntraCorrelation m{{0.3f, -0.2f, 0.15f}};
  for (const std::vector<float>& axis : axes) {
    GrainTables t = randomGrainTables();
    t.domain = axis;
    for (int c = 0; c < 3; ++c) {
      // The random tables were sized for another axis. Resizing cuts them or pads them with
      // constants, so that an index found on this axis stays within them.
      t.slope[c].resize(axis.size(), 0.03f);
      t.intercept[c].resize(axis.size(), 0.01f);
    }
    std::vector<float> probes = searchProbes(axis);
    // At 0.5 the differences to the three tiny entries of the last axis all round to 0.5, so the
    // scan picks index 0.
    probes.push_back(0.5f);
    const int width = 97;
    // Rounds up so that the last, partly filled row is included. For the 37-entry axis 20158
    // probes need 208 rows of 97.
    const int height = static_cast<int>((probes.size() + width - 1) / width);
    Planes driving(width, height, 2);
    for (size_t i = 0; i < probes.size(); ++i)
      for (int c = 0; c < 3; ++c)
        driving.at(c, static_cast<int>(i) % width, static_cast<int>(i) / width) = probes[i];
    Planes noise(width, height, 2);
    // The reference has to be computed before the stage runs, because the stage overwrites the
    // noise it starts from.
    Planes expected = referenceDrivingNoise(driving, noise, t, m, 77, {0, 0, width, height});
    extendEdgesReference(expected);
    ProcessDrivingNoise stage(host.effect(), valuesOf(t, m, driving, noise, 77, {0, 0, width, height}));
    runStage(stage, {0, 0, width, height});
    EXPECT_TRUE(sameBits(expected, noise)) << "axis of " << axis.size() << " entries from " << axis.front();
  }
}

TEST(DrivingNoise, HighFrameBitsDoNotChangeTheGrain) {
  InProcessHost host(16);
  const GrainTables t = randomGrainTables();
  const MeanIntraCorrelation m{{0.3f, -0.2f, 0.15f}};
  Planes driving = drivingPlanes(256, 256, 2);
  Planes low(256, 256, 2);
  Planes high(256, 256, 2);
  // Both runs share tables, weights and driving values and differ in the frame number alone; cut
  // to 32 bits, each is 99.
  for (auto [frame, planes] : {std::pair<uint64_t, Planes*>{99, &low}, {(uint64_t{5} << 32) + 99, &high}}) {
    ProcessDrivingNoise stage(host.effect(), valuesOf(t, m, driving, *planes, frame, {0, 0, 256, 256}));
    runStage(stage, {0, 0, 256, 256});
  }
  EXPECT_TRUE(sameBits(low, high));
}

TEST(DrivingNoise, CouplingCombinesTheUncoupledValuesOfThePixel) {
  // With all weights 0 and finite noise the channels stay independent; the coupled run must
  // combine exactly those values, each output from the uncoupled three.
  InProcessHost host(1);
  const GrainTables t = randomGrainTables();
  Planes driving(64, 8, 0);
  // The driving values stay finite here because an infinite amplitude times a zero weight would be
  // NaN and spoil the uncoupled run.
  driving.fillRandom(3, -0.1f, 1.2f);
  Planes alone(64, 8, 0), coupled(64, 8, 0);
  const MeanIntraCorrelation none{{0.0f, 0.0f, 0.0f}}, m{{0.5f, 0.25f, -0.125f}};
  for (auto [weights, planes] : {std::pair{&none, &alone}, std::pair{&m, &coupled}}) {
    ProcessDrivingNoise stage(host.effect(), valuesOf(t, *weights, driving, *planes, 3, {0, 0, 64, 8}));
    runStage(stage, {0, 0, 64, 8});
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) {
      // With zero weights each output is the channel's own noise, so these are the inputs the
      // coupled run must have combined.
      const float r = alone.at(0, x, y), g = alone.at(1, x, y), b = alone.at(2, x, y);
      ASSERT_EQ(bitsOf(coupled.at(0, x, y)), bitsOf((0.5f * g + r) + -0.125f * b)) << x << "," << y;
      ASSERT_EQ(bitsOf(coupled.at(1, x, y)), bitsOf((0.5f * r + g) + 0.25f * b)) << x << "," << y;
      ASSERT_EQ(bitsOf(coupled.at(2, x, y)), bitsOf((0.25f * g + b) + -0.125f * r)) << x << "," << y;
    }
}

// The first argument is the channel's own noise, followed by two pairs of another channel's noise
// and its weight. With 0.75 in red alone, red keeps 0.75, green gets 0.5 * 0.75 = 0.375 and blue
// gets -0.125 * 0.75 = -0.09375.
TEST(DrivingNoise, NoiseInRedAloneSpreadsByTheRedWeights) {
  const float m[3] = {0.5f, 0.25f, -0.125f};
  const float nR = 0.75f;
  EXPECT_EQ(coupleGrain(nR, 0.0f, m[0], 0.0f, m[2]), nR);
  EXPECT_EQ(coupleGrain(0.0f, nR, m[0], 0.0f, m[1]), m[0] * nR);
  EXPECT_EQ(coupleGrain(0.0f, 0.0f, m[1], nR, m[2]), m[2] * nR);
}

}  // namespace
