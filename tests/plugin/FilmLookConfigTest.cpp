/*
 * Assembles a film look configuration from stock, print stock, colour transform and source width,
 * and checks the kernels, grain data and print table that come out. Most tests go through one
 * helper that runs the whole assembly; two call the kernel and grain segment builders directly
 * with small inputs whose results can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "FilmLookConfig.h"
#include "NegStockProfile.h"

namespace {

using printlook::float3;

struct Assembled {
  FilmLookConfig config;
  GrainSegments segments;
};

// The configuration and the grain segments are filled by the same call, so they are kept together
// on the heap and freed with the returned pointer. Exceptions from the assembly pass through to
// the caller.
std::unique_ptr<Assembled> assemble(int negStock, int printStock, int colorSpaceTransform, int width) {
  auto result = std::make_unique<Assembled>();
  assembleFilmLookConfig(result->config, result->segments, negStock, printStock, colorSpaceTransform, width);
  return result;
}

// Widths 1920, 4608 and 4609 share one set of lengths, so narrower sources do not shrink the
// kernels. Doubling 4608 to 9216 takes 97 to 195, 25 to 51 and 15 to 31, each still odd, which
// keeps a centre tap. Stock 0 differs from the others only in its detail length.
TEST(FilmLookConfig, KernelLengthsFollowTheSourceWidth) {
  struct Case {
    int width, negStock;
    uint16_t detail, halation, grainFilter;
  } cases[] = {{4608, 1, 97, 25, 15}, {4608, 0, 73, 25, 15},  {1920, 2, 97, 25, 15},
               {4609, 3, 97, 25, 15}, {4609, 0, 73, 25, 15},  {6000, 1, 127, 33, 21},
               {6000, 0, 95, 33, 21}, {9216, 2, 195, 51, 31}, {9216, 0, 147, 51, 31}};
  for (const Case& c : cases) {
    auto a = assemble(c.negStock, 0, 0, c.width);
    SCOPED_TRACE(testing::Message() << "width " << c.width << " negStock " << c.negStock);
    EXPECT_EQ(a->config.detailKernelLength, c.detail);
    EXPECT_EQ(a->config.halationKernelLength, c.halation);
    EXPECT_EQ(a->config.grainFilterKernelLength, c.grainFilter);
    for (size_t ch = 0; ch < 3; ++ch) {
      EXPECT_EQ(a->config.detailSharpKernels[ch].size(), c.detail);
      EXPECT_EQ(a->config.halationKernels[ch].size(), c.halation);
      EXPECT_EQ(a->config.grainFilterKernels[ch].size(), c.grainFilter);
    }
  }
}

TEST(FilmLookConfig, GaussianTapsAreSymmetricAndNormalised) {
  const std::vector<float> taps = buildGaussianKernel(6.1005025f, 0.0f, 25);
  // Must stop the test on a wrong size, because the loop below indexes up to tap 24.
  ASSERT_EQ(taps.size(), 25u);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(taps[i], taps[24 - i]) << i;
  EXPECT_GT(taps[12], taps[11]);
  EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0f), 1.0f, 1e-6f);
}

// 9216 is twice the 4608 reference width in the table above, and the expected sum is the stock's
// gain times the square root of 2, not 1 as for a normalised blur.
TEST(FilmLookConfig, GrainFilterTapsAreCentredAndSumToTheScaledGain) {
  auto a = assemble(1, 0, 0, 9216);
  for (size_t c = 0; c < 3; ++c) {
    const std::vector<float>& taps = a->config.grainFilterKernels[c];
    const size_t mid = taps.size() / 2;
    for (size_t i = 0; i < mid; ++i) EXPECT_NEAR(taps[i], taps[taps.size() - 1 - i], 1e-6f);
    const float gain = a->config.grainFilterParams[c][4] * std::sqrt(2.0f);
    EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0f), gain, 1e-5f);
  }
}

// The points (0, 1) and (2, 5) give one segment: slope (5 - 1) / (2 - 0) = 2, intercept 1. It is
// repeated so that there are as many segments as points.
TEST(FilmLookConfig, GrainSegmentsRepeatTheLastSegment) {
  std::vector<float> slope, intercept;
  buildGrainSegments({0.0f, 2.0f}, {1.0f, 5.0f}, slope, intercept);
  EXPECT_EQ(slope, (std::vector<float>{2.0f, 2.0f}));
  EXPECT_EQ(intercept, (std::vector<float>{1.0f, 1.0f}));
}

TEST(FilmLookConfig, StockValuesAndMeans) {
  struct Case {
    int negStock;
    std::array<float, 3> means;
  } cases[] = {{0, {0.35914227f, 0.2253727f, 0.12763792f}},
               {1, {0.30283037f, 0.22056718f, 0.13992937f}},
               {2, {0.33360413f, 0.20958656f, 0.16302618f}},
               {3, {0.27787918f, 0.18553802f, 0.1542598f}}};
  for (const Case& c : cases) {
    auto a = assemble(c.negStock, 4, 2, 1920);
    EXPECT_EQ(a->config.meanIntraCorrelation, c.means) << c.negStock;
    EXPECT_EQ(a->segments.slope[0].size(), 128u);
    EXPECT_EQ(a->config.halationSigma, findNegStockProfile(c.negStock)->halationSigma);
  }
}

// Compares bytes, so even a difference of the last bit or of the sign of zero counts. The size
// check comes first and keeps memcmp from reading past the shorter table.
bool sameTable(const std::vector<float3>& a, const PrintLookTable& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float3)) == 0;
}

// With print stock 3, transform 1 selects the Tamra4 table and transform 3 the Tamra3 one. Each
// temporary configuration lives until its full expression ends, so the reference passed on stays
// valid.
TEST(FilmLookConfig, PrintLookFollowsTheGeneration) {
  EXPECT_TRUE(sameTable(assemble(0, 3, 1, 100)->config.printLook, printLookReversalTamra4));
  EXPECT_TRUE(sameTable(assemble(0, 3, 3, 100)->config.printLook, printLookReversalTamra3));
  EXPECT_EQ(assemble(0, 4, 2, 100)->config.lutSize, 33);
}

// The last case has both choices out of range and expects the negative stock message, which fixes
// the order of the two checks.
TEST(FilmLookConfig, UnsupportedChoicesThrowTheirMessages) {
  struct Case {
    int negStock, printStock;
    const char* message;
  } cases[] = {{4, 0, "Unsupported NegStock."},
               {-1, 0, "Unsupported NegStock."},
               {0, 5, "Unsupported PrintStock."},
               {0, -1, "Unsupported PrintStock."},
               {7, 9, "Unsupported NegStock."}};
  for (const Case& c : cases) {
    try {
      assemble(c.negStock, c.printStock, 0, 1920);
      ADD_FAILURE() << "no exception for " << c.negStock << "/" << c.printStock;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
