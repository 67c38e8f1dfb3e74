/*
 * Pins the data of four negative stock profiles against expected values, mostly bit for bit, so
 * that a change in the last digit of a table is noticed. A table of cases drives the parameterised
 * tests, which check lengths, listed samples, and the shape of the grain and level curves: flat
 * start, peak, plateau and end. Separate tests rebuild the shared grain axis from its formula and
 * check the lookup from number to profile. Sample positions in the case table are inclusive
 * indices into curves of 128 samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "NegStockProfile.h"

namespace {

constexpr size_t kSampleCount = 128;
// Steps of 16 up to 112, then 127, because 128 would be one past the end.
constexpr std::array<int, 9> kListedSamples = {0, 16, 32, 48, 64, 80, 96, 112, 127};

using Triple = std::array<float, 3>;

// The largest value of a grain curve and the samples, first to last, that hold it.
struct Peak {
  // For a single-sample peak first equals last; a longer run, such as 0 to 29, means the peak is
  // the flat start itself.
  float value;
  int first;
  int last;
};

struct Range {
  float low;
  float high;
};

struct ProfileCase {
  std::string name;
  const NegStockProfile* profile;
  int flatEnd;  // last sample of the flat start of every grain and level curve
  // The plateau of the grain curves includes both ends. The level curves use plateauFirst as well:
  // from there they stay constant to the last sample.
  int plateauFirst;
  int plateauLast;
  std::array<Triple, 5> triples;  // detail blur, sharp sigma, sharp scalar, halation gain, sigma
  std::array<std::array<float, 5>, 3> grainFilterParams;
  std::array<std::array<float, 9>, 3> listedGrainCurve;  // at kListedSamples
  Triple plateau;
  std::array<Peak, 3> peaks;
  Triple means;
  std::array<Range, 3> ranges;
};

// Built once, on the first call. The cases hold the addresses of the profiles, not copies, so the
// tests read the very objects the program uses.
const std::vector<ProfileCase>& profileCases() {
  static const std::vector<ProfileCase> cases = {
      {"500T",
       &negStockProfile500T,
       29,
       103,
       108,
       {{{1.0068043f, 0.79068345f, 0.69776005f},
         {10.427812f, 10.766999f, 10.310452f},
         {0.1914669f, 0.18508399f, 0.17220777f},
         {0.13816935f, 0.07667182f, 0.044825897f},
         {6.1005025f, 6.1005025f, 6.1005025f}}},
       {{{0.6997915f, 1.5669593f, 4.074986f, -0.018179895f, 1.5812566f},
         {0.7174798f, 1.5854601f, 1.4721382f, -0.05206005f, 1.6372769f},
         {0.844026f, 1.6778227f, 0.8439524f, 0.08006562f, 1.6127288f}}},
       {{{0.0071267f, 0.0071267f, 0.0070974f, 0.0055231f, 0.006423f, 0.006051f, 0.0095375f, 0.0080485f, 0.0f},
         {0.0084439f, 0.0084439f, 0.0083346f, 0.005724f, 0.0067077f, 0.0070593f, 0.009269f, 0.0081684f, 0.0f},
         {0.029812f, 0.029812f, 0.029298f, 0.017713f, 0.014743f, 0.017803f, 0.015349f, 0.017075f, 0.0f}}},
       {0.0084788f, 0.0086051f, 0.017988f},
       {{{0.0097952f, 97, 97}, {0.0093599f, 97, 97}, {0.029812f, 0, 29}}},
       {0.35914227f, 0.2253727f, 0.12763792f},
       {{{0.29732f, 0.43179f}, {0.16178f, 0.26338f}, {0.07803f, 0.15057f}}}},
      {"200T",
       &negStockProfile200T,
       31,
       105,
       109,
       {{{1.0449142f, 0.78356737f, 0.6875856f},
         {9.041005f, 9.694234f, 9.100028f},
         {0.22590514f, 0.19460651f, 0.18378773f},
         {0.08551004f, 0.055340126f, 0.036128834f},
         {6.2663317f, 6.6582913f, 7.170854f}}},
       {{{0.674686f, 1.477856f, 1.2670236f, -0.07969226f, 1.5583956f},
         {0.6883799f, 1.5572301f, 1.2794163f, -0.06468328f, 1.622449f},
         {0.7981814f, 1.6911423f, 0.79818785f, 0.09019027f, 1.6219463f}}},
       {{{0.004555781f, 0.004555781f, 0.0045574973f, 0.004869056f, 0.0064099845f, 0.005368524f, 0.0072741895f,
          0.0043809563f, 8.6736174e-19f},
         {0.0049528284f, 0.0049528284f, 0.0049555115f, 0.004126857f, 0.0062211747f, 0.006952003f, 0.00813754f,
          0.0057871104f, 0.0f},
         {0.023648279f, 0.023648279f, 0.02364184f, 0.011487174f, 0.011655889f, 0.015116186f, 0.012739134f,
          0.0073862104f, 0.0f}}},
       {0.0044650896f, 0.0058982484f, 0.007528058f},
       {{{0.008436174f, 99, 99}, {0.010442021f, 99, 99}, {0.023648279f, 0, 31}}},
       {0.30283037f, 0.22056718f, 0.13992937f},
       {{{0.23755674f, 0.40344688f}, {0.1675509f, 0.2619826f}, {0.12545985f, 0.1727041f}}}},
      {"50D",
       &negStockProfile50D,
       29,
       97,
       101,
       {{{0.99848f, 0.776949f, 0.74049276f},
         {9.371576f, 12.620653f, 14.361677f},
         {0.22815724f, 0.11238016f, 0.11344842f},
         {0.06558773f, 0.03770884f, 0.032043245f},
         {6.9346733f, 7.688442f, 8.291457f}}},
       {{{0.6505267f, 1.5338824f, 0.65053487f, 0.046643406f, 1.4922419f},
         {0.65875494f, 1.5379723f, 1.6014102f, -0.011381922f, 1.5508006f},
         {0.75941974f, 1.6281912f, 0.7594072f, 0.10304876f, 1.5344973f}}},
       {{{0.004391805f, 0.004391805f, 0.0043793023f, 0.0028851153f, 0.004484417f, 0.004511402f, 0.0031649696f,
          0.0025697758f, 0.0f},
         {0.0032033443f, 0.0032033443f, 0.003260599f, 0.0028547614f, 0.004451571f, 0.0039688316f,
          0.0031393992f, 0.0025589964f, 4.3368087e-19f},
         {0.007356082f, 0.007356082f, 0.0074381996f, 0.004422188f, 0.006561139f, 0.007242006f, 0.0052139186f,
          0.004248761f, 8.6736174e-19f}}},
       {0.0031253712f, 0.0031122612f, 0.0051673595f},
       {{{0.005994642f, 91, 91}, {0.0050786748f, 91, 91}, {0.0085409805f, 91, 91}}},
       {0.33360413f, 0.20958656f, 0.16302618f},
       {{{0.26102751f, 0.4129073f}, {0.1740162f, 0.23619698f}, {0.14688739f, 0.18793139f}}}},
      {"Unlisted",
       &negStockProfileUnlisted,
       31,
       104,
       109,
       {{{1.0187958f, 0.7649307f, 0.6934139f},
         {11.56145f, 15.008346f, 12.059928f},
         {0.13319993f, 0.08566547f, 0.07294597f},
         {0.097331576f, 0.05204315f, 0.034235794f},
         {6.4623117f, 6.9296484f, 8.0f}}},
       {{{0.6610704f, 1.4640127f, 1.1732886f, -0.05618661f, 1.5208812f},
         {0.67752975f, 1.5683597f, 5.322977f, -0.010998062f, 1.5767436f},
         {0.7686017f, 1.6281028f, 0.7686282f, 0.080939494f, 1.5609739f}}},
       {{{0.008242671f, 0.008242671f, 0.008230903f, 0.005878833f, 0.0064200438f, 0.005432623f, 0.0069297105f,
          0.0042069266f, 0.0f},
         {0.009324014f, 0.009324014f, 0.009304937f, 0.005083017f, 0.0061638076f, 0.006432953f, 0.0073130764f,
          0.0046863626f, 8.6736174e-19f},
         {0.017281843f, 0.017281843f, 0.017258365f, 0.009363702f, 0.00946584f, 0.010550315f, 0.010735853f,
          0.0065401755f, 1.7347235e-18f}}},
       {0.0043187602f, 0.0048109414f, 0.0067140344f},
       {{{0.008242671f, 0, 31}, {0.009324014f, 0, 31}, {0.017281843f, 0, 31}}},
       {0.27787918f, 0.18553802f, 0.1542598f},
       {{{0.23736952f, 0.36901036f}, {0.16042404f, 0.23545916f}, {0.12510751f, 0.18090482f}}}},
  };
  return cases;
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ProfileCase& profileCase, std::ostream* os) {
  *os << profileCase.name;
}

uint32_t floatBits(float value) {
  uint32_t bits;
  // Comparing bits is stricter than ==, which takes 0.0f and -0.0f as equal. memcpy is the
  // well-defined way to read them; 1.0f gives 0x3F800000.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The mean as a render takes it: a float sum in index order, then a float division.
float renderMean(const std::vector<float>& curve) {
  // Keep this a float: rounding after each addition is part of the expected result, and a double
  // sum could differ in the last bits.
  float sum = 0.0f;
  for (float sample : curve) sum += sample;
  return sum / static_cast<float>(curve.size());
}

// Kessa4 code value at exposure index 800, evaluated in double and rounded once.
float kessa4Code(double linear) {
  // For linear 469.8, which is 4 * 117.45, the argument is 4 * 262128 + 64 = 1048576, or 2 to the
  // 20th, so the exponent is 20 and the code (928 + 95) / 1023 = 1. Linear 0 gives exponent 6 and
  // 95 / 1023. The argument must stay positive, so linear has to be above about -0.0287; the axis
  // start of -0.018 gives about 23.83.
  const double exponent = std::log2(linear * (262144.0 - 16.0) / 117.45 + 64.0);
  return static_cast<float>(((exponent - 6.0) / 14.0 * 928.0 + 95.0) / 1023.0);
}

bool isMonotone(const std::vector<float>& curve) {
  // The reverse iterators test for a falling curve. Equal neighbours are allowed either way, so a
  // flat run alone does not make a curve non-monotone.
  return std::is_sorted(curve.begin(), curve.end()) || std::is_sorted(curve.rbegin(), curve.rend());
}

class NegStockProfileTest : public testing::TestWithParam<ProfileCase> {
 protected:
  const NegStockProfile& profile() const { return *GetParam().profile; }
};

TEST_P(NegStockProfileTest, EveryFieldHasItsFixedLength) {
  const NegStockProfile& p = profile();
  for (const std::vector<float>* triple :
       {&p.detailBlurSigma, &p.detailSharpSigma, &p.detailSharpScalar, &p.halationGain, &p.halationSigma}) {
    EXPECT_EQ(triple->size(), 3u);
  }
  EXPECT_EQ(p.grainAxis.size(), kSampleCount);
  for (size_t c = 0; c < 3; ++c) {
    EXPECT_EQ(p.grainCurve[c].size(), kSampleCount);
    EXPECT_EQ(p.grainLevelCurve[c].size(), kSampleCount);
    EXPECT_EQ(p.grainFilterParams[c].size(), 5u);
  }
}

TEST_P(NegStockProfileTest, TriplesAreBitExact) {
  const NegStockProfile& p = profile();
  // The order has to match the rows of ProfileCase::triples, because the index f selects from
  // both.
  const std::array<const std::vector<float>*, 5> fields = {
      &p.detailBlurSigma, &p.detailSharpSigma, &p.detailSharpScalar, &p.halationGain, &p.halationSigma};
  for (size_t f = 0; f < fields.size(); ++f) {
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(floatBits(fields[f]->at(c)), floatBits(GetParam().triples[f][c]))
          << "field " << f << " channel " << c;
    }
  }
}

TEST_P(NegStockProfileTest, GrainFilterParamsAreBitExact) {
  for (size_t c = 0; c < 3; ++c) {
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(floatBits(profile().grainFilterParams[c].at(k)),
                floatBits(GetParam().grainFilterParams[c][k]))
          << "channel " << c << " parameter " << k;
    }
  }
}

TEST_P(NegStockProfileTest, GrainCurvesPassThroughTheListedSamples) {
  for (size_t c = 0; c < 3; ++c) {
    for (size_t k = 0; k < kListedSamples.size(); ++k) {
      const float sample = profile().grainCurve[c].at(kListedSamples[k]);
      EXPECT_EQ(floatBits(sample), floatBits(GetParam().listedGrainCurve[c][k]))
          << "channel " << c << " sample " << kListedSamples[k];
    }
  }
}

TEST_P(NegStockProfileTest, GrainCurvesStartFlatAndAreNotMonotone) {
  const int flatEnd = GetParam().flatEnd;
  for (const std::vector<float>& curve : profile().grainCurve) {
    // flatEnd is the last equal sample: with 29, samples 0 to 29 match the first and sample 30
    // must already differ, so the run can be neither shorter nor longer than stated.
    for (int i = 0; i <= flatEnd; ++i) EXPECT_EQ(curve[i], curve[0]) << "sample " << i;
    EXPECT_NE(curve[flatEnd + 1], curve[0]);
    EXPECT_FALSE(isMonotone(curve));
  }
}

TEST_P(NegStockProfileTest, GrainCurvesPeakAtTheStatedSamplesOnly) {
  for (size_t c = 0; c < 3; ++c) {
    const Peak& peak = GetParam().peaks[c];
    const std::vector<float>& curve = profile().grainCurve[c];
    for (int i = 0; i < static_cast<int>(curve.size()); ++i) {
      // Inside the stated run the value must match bit for bit, outside it must be strictly lower.
      // The third 500T channel peaks on samples 0 to 29, so sample 30 onwards has to stay below
      // 0.029812.
      if (i >= peak.first && i <= peak.last) {
        EXPECT_EQ(floatBits(curve[i]), floatBits(peak.value)) << "channel " << c << " sample " << i;
      } else {
        EXPECT_LT(curve[i], peak.value) << "channel " << c << " sample " << i;
      }
    }
  }
}

TEST_P(NegStockProfileTest, GrainCurvesHoldThePlateauThenFallStrictlyToTheLastSample) {
  const ProfileCase& expected = GetParam();
  for (size_t c = 0; c < 3; ++c) {
    const std::vector<float>& curve = profile().grainCurve[c];
    // Pins the left edge of the plateau: for 500T, sample 102 must differ while 103 to 108 are
    // equal.
    EXPECT_NE(curve[expected.plateauFirst - 1], expected.plateau[c]) << "channel " << c;
    for (int i = expected.plateauFirst; i <= expected.plateauLast; ++i) {
      EXPECT_EQ(floatBits(curve[i]), floatBits(expected.plateau[c])) << "channel " << c << " sample " << i;
    }
    // Starts by comparing the first sample after the plateau with its last one, so for 500T the
    // fall must begin at sample 109, with no equal neighbours up to 127.
    for (size_t i = expected.plateauLast + 1; i < curve.size(); ++i) {
      EXPECT_LT(curve[i], curve[i - 1]) << "channel " << c << " sample " << i;
    }
    const float last = curve.back();
    // The curves end at zero or at a tiny remainder; the largest one listed is 1.7347235e-18, just
    // inside this bound.
    EXPECT_TRUE(last >= 0.0f && last < 2e-18f) << "channel " << c;
    // Stops one short of the end, since the last sample cannot be greater than itself.
    EXPECT_TRUE(std::all_of(curve.begin(), curve.end() - 1, [last](float v) { return v > last && v > 0.0f; }))
        << "channel " << c;
  }
}

TEST_P(NegStockProfileTest, GrainLevelCurvesHoldTheirFlatRuns) {
  const ProfileCase& expected = GetParam();
  for (const std::vector<float>& curve : profile().grainLevelCurve) {
    for (int i = 0; i <= expected.flatEnd; ++i) EXPECT_EQ(curve[i], curve[0]) << "sample " << i;
    EXPECT_NE(curve[expected.flatEnd + 1], curve[0]);
    // Unlike the grain curves, which fall after their plateau, the level curves hold their final
    // value to the end: samples 103 to 127 for 500T.
    for (size_t i = expected.plateauFirst; i < curve.size(); ++i)
      EXPECT_EQ(curve[i], curve.back()) << "sample " << i;
    EXPECT_NE(curve[expected.plateauFirst - 1], curve.back());
  }
}

TEST_P(NegStockProfileTest, GrainLevelCurvesSpanExactlyTheirRanges) {
  for (size_t k = 0; k < 3; ++k) {
    const std::vector<float>& curve = profile().grainLevelCurve[k];
    // minmax_element returns iterators, hence the dereferencing below, and needs a curve that is
    // not empty.
    const auto [low, high] = std::minmax_element(curve.begin(), curve.end());
    EXPECT_EQ(floatBits(*low), floatBits(GetParam().ranges[k].low)) << "pair " << k;
    EXPECT_EQ(floatBits(*high), floatBits(GetParam().ranges[k].high)) << "pair " << k;
  }
}

TEST_P(NegStockProfileTest, GrainLevelMeansAreBitExact) {
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(floatBits(renderMean(profile().grainLevelCurve[k])), floatBits(GetParam().means[k]))
        << "pair " << k;
  }
}

TEST_P(NegStockProfileTest, GrainAxisIsSharedByAllProfiles) {
  // This equality lets the axis tests below look at the 500T axis alone and still speak for the
  // other profiles. The 500T case itself compares the axis with itself.
  EXPECT_EQ(profile().grainAxis, negStockProfile500T.grainAxis);
}

// The case name becomes the end of the test name, so it must be unique and limited to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllStocks, NegStockProfileTest, testing::ValuesIn(profileCases()),
                         [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

TEST(GrainAxisTest, FollowsTheKessa4CodeOfEvenExposureSteps) {
  const std::vector<float>& axis = negStockProfile500T.grainAxis;
  ASSERT_EQ(axis.size(), kSampleCount);
  // Sample 0 stands outside the even steps: it is the code of a fixed negative exposure, so the
  // axis jumps from about 0.0005 to 0.093 at sample 1.
  EXPECT_EQ(floatBits(axis[0]), floatBits(kessa4Code(-0.018)));
  for (size_t i = 1; i < kSampleCount; ++i) {
    // The step is 22.7 / 127, about 0.179 stops. Sample 127 is 0 stops below 469.8 and so has code
    // 1; sample 1 is 126 steps, about 22.52 stops, below it.
    const double stopsBelowTop = 22.7 * static_cast<double>(kSampleCount - 1 - i) / 127.0;
    EXPECT_EQ(floatBits(axis[i]), floatBits(kessa4Code(469.8 * std::exp2(-stopsBelowTop)))) << "sample " << i;
  }
}

TEST(GrainAxisTest, ListedSamplesAreBitExact) {
  struct Listed {
    size_t sample;
    float value;
  };
  // Literal values catch a mistake shared by the axis and the formula in kessa4Code. Samples 1 and
  // 2 are listed as well because they follow the jump after sample 0.
  const Listed listed[] = {{0, 0.00050039706f}, {1, 0.09311819f},  {2, 0.09315165f},  {16, 0.09448171f},
                           {32, 0.10401643f},   {48, 0.15383524f}, {64, 0.28340244f}, {80, 0.4575706f},
                           {96, 0.6412317f},    {112, 0.8263077f}, {127, 1.0f}};
  for (const Listed& entry : listed) {
    EXPECT_EQ(floatBits(negStockProfile500T.grainAxis.at(entry.sample)), floatBits(entry.value))
        << "sample " << entry.sample;
  }
}

TEST(GrainAxisTest, IsStrictlyIncreasing) {
  const std::vector<float>& axis = negStockProfile500T.grainAxis;
  // Looks for a neighbouring pair whose left value is greater than or equal to the right one;
  // finding none proves strict growth, so duplicates fail too.
  EXPECT_TRUE(std::adjacent_find(axis.begin(), axis.end(), std::greater_equal<float>()) == axis.end());
}

TEST(FindNegStockProfileTest, SelectsTheProfileOfEachNegStockValue) {
  struct Selection {
    int negStock;
    const NegStockProfile* expected;
  };
  // Values 0 to 3 select a profile, and the neighbours -1 and 4 give null, which a caller has to
  // handle. Comparing pointers also shows that the shared object is returned, not a copy.
  const Selection selections[] = {{-1, nullptr},
                                  {0, &negStockProfile500T},
                                  {1, &negStockProfile200T},
                                  {2, &negStockProfile50D},
                                  {3, &negStockProfileUnlisted},
                                  {4, nullptr}};
  for (const Selection& selection : selections) {
    EXPECT_EQ(findNegStockProfile(selection.negStock), selection.expected)
        << "negStock " << selection.negStock;
  }
}

}  // namespace
