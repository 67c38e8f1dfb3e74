// Grain noise generator, grain segment search, and the two grain stages against plain
// single-threaded references written from the formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "EngineReference.h"
#include "InProcessHost.h"
#include "NegStockProfile.h"
#include "PixelMath.h"
#include "PlanarTesting.h"
#include "ProcessDrivingNoise.h"
#include "ProcessFilterNoise.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- Noise generator ----

TEST(GrainNoise, GoldenValuesOfTheFirstPixel) {
  // The hash, the seed, its float and the final number are checked one after another, so the first
  // failing line shows where a difference enters.
  EXPECT_EQ(hash(0u), 0u);
  const uint32_t seed = hash_seed(0, 0, 0, 0);
  EXPECT_EQ(seed, 0xB9FDD4F3u);
  EXPECT_EQ(floatConstruct(seed), 0.9830612f);
  const float n = generateRandomNumber(0, 0, 0, 0);
  EXPECT_EQ(bitsOf(n), 0x4010488Eu);
  EXPECT_EQ(n, 2.2544284f);
}

// The term starts from the bits of 1.23 + c, so channel 0 does not hash zero. Checking the sums
// apart from the hashes tells a rounding difference from a hashing one.
TEST(GrainNoise, ChannelTermsHashTheOffsetChannelIndex) {
  const uint32_t patterns[3] = {0x3F9D70A4u, 0x400EB852u, 0x404EB852u};
  const uint32_t hashed[3] = {0x0A6229E6u, 0x32DD3DD3u, 0xCF227AB3u};
  for (uint32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(bitsOf(1.23f + static_cast<float>(c)), patterns[c]) << "channel " << c;
    EXPECT_EQ(noiseChannelTerm(c), hashed[c]) << "channel " << c;
  }
}

TEST(GrainNoise, RangeIsHalfOpenAtPlusMinus2_5) {
  // A hash with its low 23 bits clear gives r = -1; the largest mantissa stays below +2.5.
  EXPECT_EQ(noiseFromSeed(0xABC00000u & 0xFF800000u), -2.5f);
  // All 23 low bits are set here, the largest mantissa. The two bounds together place its value
  // between 2.49 and 2.5, so the range is nearly filled but its upper end is not reached.
  EXPECT_LT(noiseFromSeed(0x007FFFFFu), 2.5f);
  EXPECT_GT(noiseFromSeed(0x007FFFFFu), 2.49f);
}

TEST(GrainNoise, FramesAgreeingInTheirSeedGiveTheSameNoise) {
  struct Pair {
    uint64_t a, b;
  };
  // Low 32 bits equal; above 2^24 frames that convert to one float.
  const Pair pairs[] = {{7, (uint64_t{1} << 32) + 7}, {16777216, 16777217}};
  // The cast to 32 bits turns 2^32 + 7 into 7. The second pair survives the cast as two different
  // integers, but 16777217 has no float of its own and rounds to 16777216.
  for (const Pair& p : pairs)
    for (uint32_t c = 0; c < 3; ++c)
      EXPECT_EQ(generateRandomNumber(13, 21, static_cast<uint32_t>(p.a), c),
                generateRandomNumber(13, 21, static_cast<uint32_t>(p.b), c))
          << p.a << " vs " << p.b;
  // Without this check a generator that ignored the frame would pass the pairs above.
  EXPECT_NE(generateRandomNumber(13, 21, 7, 0), generateRandomNumber(13, 21, 8, 0));
}

// ---- Grain segment search ----

// The specified scan: smallest non-negative difference, first index winning ties.
int scanIndex(float v, const std::vector<float>& domain) {
  const int size = static_cast<int>(domain.size());
  // NaN fails this comparison, the next one and every test in the loop, so it ends with the
  // initial index 0. The domain must not be empty.
  if (v < domain[0]) return 0;
  // Positive infinity has to leave here: its differences are infinite, never below the starting
  // best, and the loop would return 0.
  if (v > domain[size - 1]) return size - 1;
  int index = 0;
  float best = 3.4028235e38f;
  for (int i = 0; i < size; ++i) {
    const float diff = v - domain[i];
    // Entries above v are ruled out, so the result is the entry at or below v even when the next
    // one is closer: on the axis 0.25, 0.5, 0.75, 1.0 the value 0.7499 gives index 1. The strict
    // comparison keeps the earlier index on a tie.
    if (diff >= 0.0f && diff < best) {
      best = diff;
      index = i;
    }
  }
  return index;
}

// Special values come first, then each axis entry with the floats directly below and above it,
// where an off-by-one in the search would show, and the midpoints between entries. The random
// values reach past both 0 and 1, and the fixed seed keeps them the same on every run.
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
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> dist(-0.1f, 1.2f);
  for (int i = 0; i < 20000; ++i) probes.push_back(dist(rng));
  return probes;
}

TEST(GrainSegmentSearch, MatchesTheScanOnEveryStockAxis) {
  for (int stock = 0; stock < 4; ++stock) {
    const std::vector<float>& axis = findNegStockProfile(stock)->grainAxis;
    // The assertion ends the test at the first mismatch, which keeps one wrong rule from printing
    // thousands of failures.
    for (float v : searchProbes(axis))
      ASSERT_EQ(findNearestNeighbourIndex(v, axis.data(), static_cast<int>(axis.size())), scanIndex(v, axis))
          << "stock " << stock << " v " << v;
  }
}

TEST(GrainSegmentSearch, EdgeRules) {
  const std::vector<float> axis = {0.25f, 0.5f, 0.75f, 1.0f};
  struct Case {
    float v;
    int index;
  };
  // A value equal to an entry belongs to that entry, and values outside the axis go to its nearer
  // end. NaN is treated like a value below the axis.
  const Case cases[] = {{kNaN, 0},    {-kInf, 0}, {0.0f, 0}, {0.25f, 0}, {0.5f, 1},
                        {0.7499f, 1}, {1.0f, 3},  {1.5f, 3}, {kInf, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(findNearestNeighbourIndex(c.v, axis.data(), 4), c.index) << "v " << c.v;
}

// A search for the last entry not above v would return 1 here, so it has to step back over entries
// whose rounded differences are equal.
TEST(GrainSegmentSearch, DifferencesThatRoundAlikeGoToTheFirstIndex) {
  // 0.5 - 2^-31 and 0.5 - 2^-30 both round to 0.5: the scan keeps index 0.
  const std::vector<float> axis = {std::ldexp(1.0f, -31), std::ldexp(1.0f, -30), 0.75f, 1.0f};
  EXPECT_EQ(scanIndex(0.5f, axis), 0);
  EXPECT_EQ(findNearestNeighbourIndex(0.5f, axis.data(), 4), 0);
}

TEST(GrainSigma, FollowsTheSegmentLineAboveTheFloor) {
  // The arguments are slope, intercept and value, so this line gives about 0.11, well above the
  // floor of 0.002.
  EXPECT_EQ(grainSigma(0.5f, 0.01f, 0.2f), 0.5f * 0.2f + 0.01f);
  EXPECT_EQ(grainSigma(0.0f, 0.0f, 0.5f), 0.002f);
  // The line gives -0.499 here, and the floor replaces it; a NaN value in the next check ends at
  // the floor as well.
  EXPECT_EQ(grainSigma(-1.0f, 0.001f, 0.5f), 0.002f);
  EXPECT_EQ(grainSigma(1.0f, 0.0f, kNaN), 0.002f);
}

// ---- ProcessDrivingNoise ----

struct GrainTables {
  // The index found in domain selects slope[c][i] and intercept[c][i], so each of these vectors
  // needs as many entries as domain.
  std::vector<float> domain;
  std::array<std::vector<float>, 3> slope;
  std::array<std::vector<float>, 3> intercept;
};

// Slopes and intercepts can both be negative, so the tables can reach the amplitude floor as well
// as the line: slope -0.05 and intercept 0.02 at value 1 give -0.03, which becomes 0.002.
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
  // The specials land at (1, 1), (3, 2) and so on to (11, 6), cycling through the channels, so the
  // image must be at least 12 wide and 7 high. Only windows that take in rows 1 to 6 read them.
  for (int i = 0; i < 6; ++i) planes.at(i % 3, 2 * i + 1, i + 1) = specials[i];
  return planes;
}

Planes referenceDrivingNoise(const Planes& driving, const Planes& noiseBefore, const GrainTables& t,
                             const MeanIntraCorrelation& m, uint64_t frameIdx, const OfxRectI& rect) {
  // Starting from a copy of the old noise makes every pixel outside the rectangle, borders
  // included, an expected value too: the stage must leave it alone.
  Planes out(noiseBefore);
  const auto frame = static_cast<uint32_t>(frameIdx);
  for (int y = rect.y1; y < rect.y2; ++y)
    for (int x = rect.x1; x < rect.x2; ++x) {
      float n[3];
      for (int c = 0; c < 3; ++c) {
        const float v = driving.at(c, x, y);
        const int i = scanIndex(v, t.domain);
        // The floor has to be the first argument: std::max returns its first argument when the
        // comparison with NaN fails, so a NaN driving value gives 0.002 and not NaN.
        const float sigma = std::max(0.002f, t.slope[c][i] * v + t.intercept[c][i]);
        n[c] = generateRandomNumber(static_cast<uint32_t>(x), static_cast<uint32_t>(y), frame,
                                    static_cast<uint32_t>(c)) *
               sigma;
      }
      // Weight 0 links red and green, weight 1 green and blue, weight 2 red and blue. All three n
      // values are complete before any output is written, so no output feeds on one that is
      // already coupled. The grouping of the additions is part of the expected bits.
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

class DrivingNoiseStage : public ::testing::TestWithParam<StageCase> {};

TEST_P(DrivingNoiseStage, EqualsTheSingleThreadedReference) {
  const StageCase& sc = GetParam();
  InProcessHost host(sc.cpus);
  const GrainTables t = randomGrainTables();
  const MeanIntraCorrelation m{{0.3f, -0.2f, 0.15f}};
  Planes driving = drivingPlanes(256, 256, 4);
  Planes noise(256, 256, 4);
  noise.fillRandom(9, -1.0f, 1.0f);
  const uint64_t frame = 1234567;
  // Must be computed before the stage runs, because the stage overwrites the noise through its
  // view.
  const Planes expected = referenceDrivingNoise(driving, noise, t, m, frame, sc.window);

  ProcessDrivingNoise stage(host.effect(), t.domain, t.slope, t.intercept, m, viewOf(driving), viewOf(noise),
                            frame, {0, 0, 256, 256});
  runStage(stage, sc.window);
  EXPECT_TRUE(sameBits(expected, noise));
}

// Covers one and many CPUs, a window away from the image's origin, and two empty windows, one
// without columns and one without rows, for which the noise must stay as it was.
INSTANTIATE_TEST_SUITE_P(Threads, DrivingNoiseStage,
                         ::testing::Values(StageCase{1, {0, 0, 256, 256}}, StageCase{16, {0, 0, 256, 256}},
                                           StageCase{1, {5, 7, 200, 101}}, StageCase{16, {0, 0, 0, 256}},
                                           StageCase{16, {0, 40, 256, 40}}));

TEST(DrivingNoise, HighFrameBitsDoNotChangeTheGrain) {
  InProcessHost host(16);
  const GrainTables t = randomGrainTables();
  const MeanIntraCorrelation m{{0.3f, -0.2f, 0.15f}};
  Planes driving = drivingPlanes(256, 256, 2);
  Planes low(256, 256, 2);
  Planes high(256, 256, 2);
  // Both frame numbers have 99 in their low 32 bits and differ only above them.
  for (auto [frame, planes] : {std::pair<uint64_t, Planes*>{99, &low}, {(uint64_t{5} << 32) + 99, &high}}) {
    ProcessDrivingNoise stage(host.effect(), t.domain, t.slope, t.intercept, m, viewOf(driving),
                              viewOf(*planes), frame, {0, 0, 256, 256});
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
  driving.fillRandom(3, -0.1f, 1.2f);
  Planes alone(64, 8, 0), coupled(64, 8, 0);
  // The nonzero weights are powers of two, so their products are exact for ordinary values and
  // only the two additions round. A mismatch below then points to the order of the additions or to
  // a wrong weight.
  const MeanIntraCorrelation none{{0.0f, 0.0f, 0.0f}}, m{{0.5f, 0.25f, -0.125f}};
  for (auto [weights, planes] : {std::pair{&none, &alone}, std::pair{&m, &coupled}}) {
    ProcessDrivingNoise stage(host.effect(), t.domain, t.slope, t.intercept, *weights, viewOf(driving),
                              viewOf(*planes), 3, {0, 0, 64, 8});
    runStage(stage, {0, 0, 64, 8});
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) {
      // These are the channels' own grain values, because the run with zero weights adds nothing
      // from the others. Both runs use frame 3 and the same driving values, so the coupled run
      // started from the same three numbers.
      const float r = alone.at(0, x, y), g = alone.at(1, x, y), b = alone.at(2, x, y);
      ASSERT_EQ(bitsOf(coupled.at(0, x, y)), bitsOf((0.5f * g + r) + -0.125f * b)) << x << "," << y;
      ASSERT_EQ(bitsOf(coupled.at(1, x, y)), bitsOf((0.5f * r + g) + 0.25f * b)) << x << "," << y;
      ASSERT_EQ(bitsOf(coupled.at(2, x, y)), bitsOf((0.25f * g + b) + -0.125f * r)) << x << "," << y;
    }
}

// The arguments are the channel's own noise, then each other channel with its weight. Red noise of
// 0.75 stays 0.75 in red, adds 0.375 to green through m[0] and -0.09375 to blue through m[2]; m[1]
// plays no part.
TEST(DrivingNoise, NoiseInRedAloneSpreadsByTheRedWeights) {
  const float m[3] = {0.5f, 0.25f, -0.125f};
  const float nR = 0.75f;
  EXPECT_EQ(coupleGrain(nR, 0.0f, m[0], 0.0f, m[2]), nR);
  EXPECT_EQ(coupleGrain(0.0f, nR, m[0], 0.0f, m[1]), m[0] * nR);
  EXPECT_EQ(coupleGrain(0.0f, 0.0f, m[1], nR, m[2]), m[2] * nR);
}

// ---- ProcessFilterNoise ----

ChannelKernels randomKernels(unsigned taps) {
  // The taps are not normalised, have mixed signs and differ per channel, so reversed taps or
  // swapped channels change the result.
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> dist(-0.2f, 0.6f);
  ChannelKernels k;
  for (auto& kernel : k)
    for (unsigned i = 0; i < taps; ++i) kernel.push_back(dist(rng));
  return k;
}

// The orchestration's border preparation, the vertical pass into temp, the horizontal pass back
// into the noise, then the accumulation.
void referenceFilterNoise(Planes& noise, Planes& temp, Planes& target, const ChannelKernels& kernels,
                          float mix) {
  const OfxRectI image{0, 0, noise.imageWidth(), noise.imageHeight()};
  // The length of the first kernel is used for all channels, so the three must be equally long.
  const auto n = static_cast<uint32_t>(kernels[0].size());
  // The column pass reads noise rows above and below the image, and the row pass reads temp
  // columns beside it, so both borders are filled before filtering. The column pass writes only
  // image pixels, which means temp's border columns keep the unfiltered edge values of the noise.
  extendEdgesReference(noise);
  borderColumnsReference(temp, noise);
  columnsReference(temp, noise, image, kernels, n);
  // Writing back into the noise is possible because this pass reads temp alone.
  rowsReference(noise, temp, image, kernels, n);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < image.y2; ++y)
      for (int x = 0; x < image.x2; ++x)
        target.at(c, x, y) += mix == 1.0f ? noise.at(c, x, y) : noise.at(c, x, y) * mix;
}

struct FilterCase {
  unsigned cpus;
  float mix;
};

class FilterNoiseStage : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterNoiseStage, EqualsTheSingleThreadedReference) {
  const FilterCase& fc = GetParam();
  InProcessHost host(fc.cpus);
  const int size = 256, border = 9;
  const ChannelKernels kernels = randomKernels(15);
  Planes noise(size, size, border), temp(size, size, border), target(size, size, border);
  noise.fillRandom(31, -0.05f, 0.05f);
  target.fillRandom(32, 0.0f, 1.0f);
  // The reference works on copies taken before any border is prepared, so both sides start from
  // the same values.
  Planes expectedNoise(noise), expectedTemp(temp), expectedTarget(target);
  referenceFilterNoise(expectedNoise, expectedTemp, expectedTarget, kernels, fc.mix);

  // The borders are prepared here, before the stage runs, in the same order as in the reference.
  // With 15 taps the passes reach 7 pixels out, within the border of 9.
  PlanarPixel noiseView = viewOf(noise);
  noiseView.extendEdges();
  PlanarPixel tempView = viewOf(temp);
  tempView.fillBorderColumns(noiseView);

  ProcessFilterNoise stage(host.effect(), kernels, viewOf(noise), viewOf(temp), viewOf(target),
                           {0, 0, size, size});
  stage.setMix(fc.mix);
  runStage(stage, {0, 0, size, size});
  // Temp is not compared, so the test fixes the results of the stage but not what it leaves in its
  // intermediate buffer.
  EXPECT_TRUE(sameBits(expectedNoise, noise));
  EXPECT_TRUE(sameBits(expectedTarget, target));
}

// The mixes cover the plain addition at 1, scaled additions, and 0, where the target must keep its
// values.
INSTANTIATE_TEST_SUITE_P(ThreadsAndMix, FilterNoiseStage,
                         ::testing::Values(FilterCase{1, 1.0f}, FilterCase{16, 1.0f}, FilterCase{16, 0.35f},
                                           FilterCase{16, 0.0f}, FilterCase{1, 0.7f}));

TEST(FilterNoise, MixZeroLeavesTheTargetButFiltersTheNoise) {
  InProcessHost host(4);
  const ChannelKernels kernels = randomKernels(5);
  Planes noise(128, 128, 3), temp(128, 128, 3), target(128, 128, 3);
  noise.fillRandom(1, -0.05f, 0.05f);
  target.fillRandom(2, 0.0f, 1.0f);
  const Planes targetBefore(target), noiseBefore(noise);
  ProcessFilterNoise stage(host.effect(), kernels, viewOf(noise), viewOf(temp), viewOf(target),
                           {0, 0, 128, 128});
  stage.setMix(0.0f);
  runStage(stage, {0, 0, 128, 128});
  EXPECT_TRUE(sameBits(targetBefore, target));
  // Only a change is asked for here, not particular values, so the borders need no preparation.
  EXPECT_FALSE(sameBits(noiseBefore, noise));
}

TEST(FilterNoise, EmptyWindowWritesNothing) {
  InProcessHost host(1);
  const ChannelKernels kernels = randomKernels(5);
  Planes noise(32, 32, 3), temp(32, 32, 3), target(32, 32, 3);
  noise.fillRandom(1, -0.05f, 0.05f);
  const Planes noiseBefore(noise), tempBefore(temp), targetBefore(target);
  ProcessFilterNoise stage(host.effect(), kernels, viewOf(noise), viewOf(temp), viewOf(target),
                           {0, 0, 32, 32});
  // The window starts and ends at column 4, so it has 32 rows but no pixels.
  runStage(stage, {4, 0, 4, 32});
  EXPECT_TRUE(sameBits(noiseBefore, noise));
  // An untouched temp shows that the first pass was skipped too, not just the writes to the noise
  // and the target.
  EXPECT_TRUE(sameBits(tempBefore, temp));
  EXPECT_TRUE(sameBits(targetBefore, target));
}

}  // namespace
