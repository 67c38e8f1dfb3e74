// The per-pixel stages on either GPU back end: the planar conversions, the print look, the
// halation gain and the grain noise.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "CudaVsOpenClStages.h"
#include "EngineReference.h"
#include "GrainModelTesting.h"
#include "LutLookup.h"
#include "Process3DLUT.h"
#include "ProcessConvertFromPlanarAlpha.h"
#include "ProcessConvertToPlanar.h"
#include "ProcessRGBAGain.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// NaN and both infinities at the first pixels, channel by channel, as far as the image reaches.
void putNonFinite(Planes& planes) {
  const float values[] = {kNaN, kInf, -kInf};
  const int pixels = planes.imageWidth() * planes.imageHeight();
  for (int i = 0; i < 3 && i < pixels; ++i)
    for (int c = 0; c < 3; ++c)
      planes.at(c, i % planes.imageWidth(), i / planes.imageWidth()) = values[(i + c) % 3];
}

Bound sameBitsBecause(const char* why) {
  return {0.0f, why};
}

}  // namespace

Results convertToPlanarOn(GpuBackEnd& gpu, const OddSize& size) {
  const PlanarPixel planes = gpu.planes(randomPlanes(size, 11, -5.0f, 5.0f));
  ProcessConvertToPlanar stage(gpu.effect(), {.srcImage = gpu.image(randomImage(size.width, size.height, 12)),
                                              .dst = planes,
                                              .inputTop = pixelmath::ioInputTop(0)});
  gpu.run(stage, frameOf(size));
  return {{"planes", gpu.read(planes),
           sameBitsBecause("finite values are copied, the others made finite by their bits")}};
}

Results convertFromPlanarAlphaOn(GpuBackEnd& gpu, const OddSize& size) {
  Planes planes = randomPlanes(size, 4, -2.0f, 2.0f);
  putNonFinite(planes);
  OFX::Image* output = gpu.image(testhost::Image(size.width, size.height, testhost::nanPixel()));
  ProcessConvertFromPlanarAlpha stage(gpu.effect(),
                                      {.src = gpu.planes(planes),
                                       .dstImage = output,
                                       .alphaImage = gpu.image(randomImage(size.width, size.height, 13))});
  gpu.run(stage, frameOf(size));
  return imageResults("Output", gpu.read(output), sameBitsBecause("a copy of the planes and the alpha"));
}

namespace {

constexpr int kLutSize = 33;

std::vector<float> randomCube() {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> cube(kLutSize * kLutSize * kLutSize * 3);
  for (float& v : cube) v = unit(rng);
  return cube;
}

Lut1D codeIndexedTable() {
  return {makeTable(pixelmath::kCodeIndexedEntries, 1.0f), false, false};
}

Lut1D lookOutputTable(LookTables tables) {
  switch (tables) {
    case LookTables::CodeIndexed:
      return codeIndexedTable();
    case LookTables::LinRangeOutput:
      return {makeTable(pixelmath::kLinRangeEntries, 1.0f), true, false};
    case LookTables::None:
      break;
  }
  return bypassLut();
}

}  // namespace

Results printLookOn(GpuBackEnd& gpu, const OddSize& size, LookTables tables) {
  const std::vector<float> cube = randomCube();
  const Lut1D input = tables == LookTables::None ? bypassLut() : codeIndexedTable();
  const Lut1D output = lookOutputTable(tables);
  // NaN, infinities, -7 and 1e9 in row 2.
  OFX::Image* image = gpu.image(randomImage(size.width, size.height, 61));
  Process3DLUT stage(gpu.effect(), {.lut3d = cube.data(),
                                    .lutSize = kLutSize,
                                    .dstImage = image,
                                    .mix = 0.7f,
                                    .lut1d = &output,
                                    .lut1din = &input});
  gpu.run(stage, frameOf(size));
  return imageResults(
      "graded Output", gpu.read(image),
      sameBitsBecause("one per-pixel source: the tetrahedral lookup fused alike, the blend plain, "
                      "the 1D positions clamped lower bound first, so NaN reads entry 0"));
}

namespace {

// The CUDA kernel fuses the add-back b x g + t and the table's interpolation, which the OpenCL
// source writes plainly; everything else is the same source. With V the largest linear value and
// gains g >= 0: the add-back differs by fusedVsRounded(g V, (g + 1) V) <= 3u (g + 1) V, which the
// multiplication by 1 / (g + 1) brings to 3u V, plus that product's rounding of two different
// values, 2u V; the mix, fused on both, rounds two different values too: 7u V. The table position,
// that value x 262143 / 469, then differs by 559 x (7u V + the position's own roundings, 4u V)
// positions, each worth at most the table's largest step S; and each back end's interpolation,
// fused or not, lies within 3u T of exact for the table's largest entry T.
Bound halationGainBound(float largestValue, const std::vector<float>& table) {
  const float positionsPerValue = pixelmath::kLUT18bSamplePoints / pixelmath::kLUT_SCALE;
  const float positions = 11.0f * kUnit * positionsPerValue * largestValue;
  return {positions * largestStep(table) + 6.0f * kUnit * largestEntry(table),
          "the add-back and the interpolation, fused on CUDA only, carried through the table position"};
}

}  // namespace

Results halationGainOn(GpuBackEnd& gpu, const OddSize& size) {
  const std::vector<float> encode = makeTable(pixelmath::kLinRangeEntries, 1.0f);
  Planes target = randomPlanes(size, 13, -0.1f, 30.0f);
  // Non-finite values read an end of the table, the same on both back ends: NaN and -inf the
  // first entry, +inf the one at the last position.
  putNonFinite(target);
  const Planes blur = randomPlanes(size, 14, 0.0f, 30.0f);
  const PlanarPixel encoded = gpu.planes(target);
  ProcessRGBAGain stage(gpu.effect(), {.gain = {0.0f, 0.35f, 2.5f},
                                       .encodeLogLUT = encode.data(),
                                       .blur = gpu.planes(blur),
                                       .target = encoded,
                                       .srcBounds = frameOf(size),
                                       .mix = 0.4f});
  gpu.run(stage, frameOf(size));
  const float largest = std::max(largestMagnitude(target), largestMagnitude(blur));
  return {{"encoded target", gpu.read(encoded), halationGainBound(largest, encode)}};
}

namespace {

// The grain's random numbers lie in [-2.5, 2.5).
constexpr float kLargestRandomNumber = 2.5f;

// The CUDA kernel fuses the grain curve, slope x v + intercept, and both coupling terms, which the
// OpenCL source writes plainly; the random numbers are the same bits. With A the largest
// |slope x v|, S the largest amplitude, N = 2.5 S the largest noise and m the largest coupling
// weight: amplitudes differ by fusedVsRounded(A, S); the noise, the amplitude times a random number
// below 2.5 in magnitude, by 2.5 times that plus each side's rounding of the product, 2u N; a
// coupled value sums the pixel's noise and two others weighted by at most m, and each of its two
// fused terms adds fusedVsRounded(m N, its sum so far).
Bound shapedGrainBound(const GrainModel& model, const MeanIntraCorrelation& correlation,
                       float largestDriving) {
  float slope = 0.0f;
  float amplitude = 0.002f;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < GrainModel::kAxis; ++i) {
      const float product = std::fabs(model.slope[c][i]) * largestDriving;
      slope = std::max(slope, product);
      amplitude = std::max(amplitude, product + std::fabs(model.intercept[c][i]));
    }
  const float noise = kLargestRandomNumber * amplitude;
  const float m =
      std::max({std::fabs(correlation.val[0]), std::fabs(correlation.val[1]), std::fabs(correlation.val[2])});
  const float noiseApart = kLargestRandomNumber * fusedVsRounded(slope, amplitude) + 2.0f * kUnit * noise;
  return {(1.0f + 2.0f * m) * noiseApart + fusedVsRounded(m * noise, (1.0f + m) * noise) +
              fusedVsRounded(m * noise, (1.0f + 2.0f * m) * noise),
          "the grain curve and the coupling, fused on CUDA only"};
}

}  // namespace

Results grainNoiseOn(GpuBackEnd& gpu, const OddSize& size, Grain grain) {
  const bool shaped = grain == Grain::Shaped;
  const GrainModel model(shaped ? 0.08f : 0.0f);
  const MeanIntraCorrelation correlation =
      shaped ? MeanIntraCorrelation{{0.3f, -0.45f, 0.2f}} : MeanIntraCorrelation{{0.0f, 0.0f, 0.0f}};
  // Code values beyond both ends of the grain axis. NaN and -inf take the first segment, +inf the
  // last; through a sloped line an infinity gives an infinite amplitude or the floor.
  Planes driving = randomPlanes(size, 18, -0.1f, 1.2f);
  putNonFinite(driving);
  const PlanarPixel noise = gpu.planes(randomPlanes(size, 19, -5.0f, 5.0f));
  ProcessDrivingNoise stage(gpu.effect(), model.values(correlation, gpu.planes(driving), noise,
                                                       (uint64_t{1} << 32) + 12, frameOf(size)));
  gpu.run(stage, frameOf(size));
  return {{"noise", gpu.read(noise),
           shaped ? shapedGrainBound(model, correlation, largestMagnitude(driving))
                  : sameBitsBecause("flat curves and no coupling leave nothing fused: the random numbers "
                                    "times one amplitude per channel")}};
}
