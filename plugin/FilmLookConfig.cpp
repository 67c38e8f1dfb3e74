/*
 * Builds the complete film look settings from a negative stock, a print stock, a colour transform
 * and the source width. The stock's profile is copied in, its kernel lengths are scaled to the
 * frame width, and then the blur, halation and grain kernels and the grain curve segments are
 * computed. The order matters: the resolution scale feeds the lengths, and the lengths feed the
 * kernels. An unknown stock or print look is logged and thrown as std::invalid_argument.
 */
#include "FilmLookConfig.h"

#include <cmath>
#include <stdexcept>

#include "NegStockProfile.h"
#include "ofxsCore.h"

namespace {

constexpr float kSqrtTwoPi = 2.5066283f;
// Frame width at which the resolution scale is 1 and kernel lengths and sigmas apply unchanged.
constexpr float kReferenceWidth = 4608.0f;
constexpr uint16_t kHalationKernelLength = 25;
constexpr uint16_t kGrainFilterKernelLength = 15;
// The 500T stock (negStock 0) has the finer detail.
constexpr int kNegStock500T = 0;
constexpr uint16_t kDetailKernelLength500T = 73;
constexpr uint16_t kDetailKernelLength = 97;

uint16_t detailKernelLengthFor(int negStock) {
  return negStock == kNegStock500T ? kDetailKernelLength500T : kDetailKernelLength;
}

// Wider frames need proportionally longer kernels; the result stays odd so the filter is centred.
uint16_t scaledKernelLength(uint16_t length, float resolutionScale) {
  // Narrower frames keep the base length, though their sigmas still shrink with the scale. Written
  // as a negation so that a NaN scale also returns here.
  if (!(resolutionScale > 1.0f)) return length;
  int scaled = static_cast<int>(std::roundf(static_cast<float>(length) * resolutionScale));
  // At width 9216 the scale is 2, so 25 taps become 50 and then 51; at 6144 the scale is 4/3, so
  // 15 become 20 and then 21.
  if (scaled % 2 == 0) ++scaled;
  return static_cast<uint16_t>(scaled);
}

const NegStockProfile& selectNegStock(int negStock) {
  const NegStockProfile* profile = findNegStockProfile(negStock);
  if (!profile) {
    OFX::Log::print("Unsupported NegStock.");
    throw std::invalid_argument("Unsupported NegStock.");
  }
  return *profile;
}

const PrintLookTable& selectPrintLook(int printStock, int colorSpaceTransform) {
  const PrintLookTable* table = findPrintLookTable(printStock, colorSpaceTransform);
  if (!table) {
    OFX::Log::print("Unsupported PrintStock.");
    throw std::invalid_argument("Unsupported PrintStock.");
  }
  return *table;
}

float meanOf(const std::vector<float>& values) {
  float sum = 0.0f;
  for (float v : values) sum += v;
  // The size is the divisor, so the list must not be empty.
  return sum / static_cast<float>(values.size());
}

void copyStock(FilmLookConfig& config, const NegStockProfile& profile) {
  config.detailBlurSigma = profile.detailBlurSigma;
  config.detailSharpSigma = profile.detailSharpSigma;
  config.detailSharpScalar = profile.detailSharpScalar;
  // Reads config.negStock, which must be set before this call.
  config.detailKernelLength = detailKernelLengthFor(config.negStock);
  config.halationGain = profile.halationGain;
  config.halationSigma = profile.halationSigma;
  config.halationKernelLength = kHalationKernelLength;
  config.grainAxis = profile.grainAxis;
  config.grainCurve = profile.grainCurve;
  config.grainFilterParams = profile.grainFilterParams;
}

void scaleKernelLengths(FilmLookConfig& config) {
  // Halation and detail lengths are scaled in place, so this must run once after each copyStock,
  // which puts the base lengths back.
  config.halationKernelLength = scaledKernelLength(config.halationKernelLength, config.resolutionScale);
  config.detailKernelLength = scaledKernelLength(config.detailKernelLength, config.resolutionScale);
  config.grainFilterKernelLength = scaledKernelLength(kGrainFilterKernelLength, config.resolutionScale);
}

void buildChannel(FilmLookConfig& config, GrainSegments& segments, const NegStockProfile& profile, size_t c) {
  const float scale = config.resolutionScale;
  // Sigmas are scaled with the frame width so that a blur covers the same part of the picture at
  // any resolution.
  config.detailSharpKernels[c] =
      buildGaussianKernel(scale * config.detailSharpSigma[c], 0.0f, config.detailKernelLength);
  config.detailBlurKernels[c] =
      buildGaussianKernel(scale * config.detailBlurSigma[c], 0.0f, config.detailKernelLength);
  config.halationKernels[c] =
      buildGaussianKernel(scale * config.halationSigma[c], 0.0f, config.halationKernelLength);
  buildGrainSegments(config.grainAxis, config.grainCurve[c], segments.slope[c], segments.intercept[c]);
  config.meanIntraCorrelation[c] = meanOf(profile.grainLevelCurve[c]);
}

}  // namespace

FilmLookConfig::FilmLookConfig() = default;
FilmLookConfig::~FilmLookConfig() = default;

// Samples a Gaussian at tapCount evenly spaced positions from -half to half and normalises it.
// Needs a nonzero sigma and at least two taps, since sigma and tapCount - 1 are divisors.
std::vector<float> buildGaussianKernel(float sigma, float mean, uint16_t tapCount) {
  const int half = static_cast<int>(std::floor(tapCount * 0.5));
  const float norm = 1.0f / (kSqrtTwoPi * sigma);
  std::vector<float> taps(tapCount);
  float sum = 0.0f;
  for (int i = 0; i < tapCount; ++i) {
    // For an odd count the step is exactly 1: 25 taps give half = 12 and positions -12 to 12, with
    // the middle tap on 0.
    const float position =
        (static_cast<float>(i) * static_cast<float>(2 * half)) / static_cast<float>(tapCount - 1) +
        static_cast<float>(-half);
    const float z = (position - mean) / sigma;
    taps[i] = std::exp(-0.5f * (z * z)) * norm;
    sum += taps[i];
  }
  // Makes the taps sum to 1, so the filter keeps overall brightness even though the tails are cut
  // off.
  for (float& tap : taps) tap /= sum;
  return taps;
}

// The record is mean, sigma, amplitude, where amplitude is the area under the curve. out is not
// resized and must already hold as many elements as positions.
void evaluateGaussian(const std::array<float, 3>& record, const std::vector<float>& positions,
                      std::vector<float>& out) {
  const float mean = record[0], sigma = record[1], amplitude = record[2];
  for (size_t i = 0; i < positions.size(); ++i) {
    const float z = (positions[i] - mean) / sigma;
    out[i] = std::exp(-0.5f * (z * z)) * (1.0f / (sigma * kSqrtTwoPi)) * amplitude;
  }
}

// The record is the shared mean, then sigma and amplitude of the first Gaussian, then those of the
// one subtracted from it.
void evaluateDifferenceOfGaussians(const std::array<float, 5>& record, const std::vector<float>& positions,
                                   std::vector<float>& out) {
  std::vector<float> second(positions.size());
  out.resize(positions.size());
  evaluateGaussian({record[0], record[1], record[2]}, positions, out);
  evaluateGaussian({record[0], record[3], record[4]}, positions, second);
  for (size_t i = 0; i < out.size(); ++i) out[i] -= second[i];
}

// Turns a sampled curve into lines, one slope and intercept per sample. Results are appended, so
// both outputs must arrive empty to line up with the axis, which needs at least two samples and no
// equal neighbours. Axis 0, 1, 3 with curve 2, 4, 5 gives slopes 2, 0.5, 0.5 and intercepts 2,
// 3.5, 3.5.
void buildGrainSegments(const std::vector<float>& axis, const std::vector<float>& curve,
                        std::vector<float>& slope, std::vector<float>& intercept) {
  const size_t n = axis.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    const float dx = axis[i + 1] - axis[i];
    const float dy = curve[i + 1] - curve[i];
    slope.push_back(dy / dx);
    intercept.push_back(curve[i] - axis[i] * slope.back());
  }
  // The last sample continues the last segment.
  slope.push_back(slope.back());
  // The repeated entry makes the outputs as long as the axis, so the index of the last sample is
  // valid too.
  intercept.push_back(intercept.back());
}

// Builds one grain kernel per channel. Uses grainFilterKernelLength, grainFilterParams and
// resolutionScale, which must be set before; each channel needs five parameters.
void FilmLookConfig::buildGrainFilterKernels() {
  const uint16_t n = grainFilterKernelLength;
  std::vector<float> positions(n);
  for (uint16_t i = 0; i < n; ++i) positions[i] = static_cast<float>(i + 1);
  // Positions count from 1, so for an odd length this is the middle tap: 15 gives 7.5, rounded to
  // 8.
  const float centre = std::roundf(static_cast<float>(n) * 0.5f);
  const float s = resolutionScale;
  const float q = std::sqrt(s);
  for (size_t c = 0; c < 3; ++c) {
    const std::vector<float>& p = grainFilterParams[c];
    std::vector<float>& taps = grainFilterKernels[c];
    taps.resize(n);
    evaluateDifferenceOfGaussians({centre, s * p[0], q * p[1], s * p[2], q * p[3]}, positions, taps);
    float sum = 0.0f;
    for (float tap : taps) sum += tap;
    // The taps end up summing to p[4] * q. The q on both amplitudes cancels in the division by
    // sum, so this last factor is what makes the gain grow with the square root of the scale.
    for (float& tap : taps) tap = ((tap / sum) * p[4]) * q;
  }
}

// The config is complete only when this returns: both stock lookups can throw after some fields
// have been written.
void assembleFilmLookConfig(FilmLookConfig& config, GrainSegments& segments, int negStock, int printStock,
                            int colorSpaceTransform, int sourceWidth) {
  config.negStock = negStock;
  config.printStock = printStock;
  config.colorSpaceTransform = colorSpaceTransform;
  config.resolutionScale = static_cast<float>(sourceWidth) / kReferenceWidth;
  const NegStockProfile& profile = selectNegStock(negStock);
  copyStock(config, profile);
  scaleKernelLengths(config);
  config.buildGrainFilterKernels();
  config.lutSize = kPrintLookSize;
  config.printLook = selectPrintLook(printStock, colorSpaceTransform);
  OFX::Log::print("FilmStock OK");
  OFX::Log::print("FilmLook size: %d", static_cast<int>(config.printLook.size()));
  // Comes last because the channel kernels need the scaled lengths and the copied sigmas.
  for (size_t c = 0; c < 3; ++c) buildChannel(config, segments, profile, c);
}
