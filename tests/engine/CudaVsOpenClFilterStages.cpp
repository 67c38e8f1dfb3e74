// The stages that read their neighbours, on either GPU back end: the separable filter alone, the
// detail and halation blur, the detail sharpen, the grain filter and the gate weave. Both back ends
// clamp every tap to the image, so the edge columns are compared like every other.
#include <cmath>

#include "CudaVsOpenClStages.h"
#include "EngineReference.h"
#include "LutLookup.h"
#include "ProcessFilterNoise.h"
#include "ProcessPixelInterpolate.h"
#include "ProcessRGBAFilter.h"
#include "ProcessRGBAFilterSharpen.h"

namespace {

constexpr uint32_t kDetailTaps = 13;
constexpr uint32_t kGrainTaps = 15;

Planes stalePlanes(const OddSize& size) {
  return randomPlanes(size, 99, -5.0f, 5.0f);
}

// imfilter: one fused multiply-add per tap in tap order on clamped samples, on both back ends;
// only the tiles differ (32 x 32 on CUDA, 16 x 16 on OpenCL), which changes no sum.
const char* const kSameFilter = "the separable filter's sums, tiled differently";

// Blend: CUDA fuses mix x blurred onto (1 - mix) x input, where OpenCL rounds both products.
// Normalised positive taps keep the blurred values, like the input and the blend, within the
// input's largest magnitude.
Bound blendBound(float mix, float largest) {
  if (mix == 1.0f) return {0.0f, "no Blend at mix 1: the separable filter alone"};
  return {fusedVsRounded(mix * largest, largest), "Blend, fused on CUDA only"};
}

}  // namespace

Results separableFilterOn(GpuBackEnd& gpu, const OddSize& size) {
  const Taps taps = makeTaps(kDetailTaps);
  const PlanarPixel dst = gpu.planes(stalePlanes(size));
  gpu.filter(gpu.planes(randomPlanes(size, 21, -1.0f, 2.0f)), gpu.planes(stalePlanes(size)), dst,
             tapsOf(taps, kDetailTaps));
  return {{"filtered planes", gpu.read(dst), {0.0f, kSameFilter}}};
}

Results blurOn(GpuBackEnd& gpu, const OddSize& size, float mix) {
  const Taps taps = makeTaps(kDetailTaps);
  const Planes in = randomPlanes(size, 22, -0.2f, 4.0f);
  const PlanarPixel output = gpu.planes(stalePlanes(size));
  ProcessRGBAFilter stage(gpu.effect(), {.kernels = tapsOf(taps, kDetailTaps),
                                         .input = gpu.planes(in),
                                         .output = output,
                                         .temp = gpu.planes(stalePlanes(size)),
                                         .srcBounds = frameOf(size),
                                         .mix = mix});
  gpu.run(stage, frameOf(size));
  return {{"blurred output", gpu.read(output), blendBound(mix, largestMagnitude(in))}};
}

namespace {

Lut1D sharpenInputTable(SharpenInput input) {
  if (input == SharpenInput::LinRange) return {makeTable(pixelmath::kLinRangeEntries, 1.0f), true, false};
  return {makeTable(pixelmath::kCodeIndexedEntries, 0.9f), false, false};
}

// ApplyLUT is one source on both back ends; ApplyInvLUT on CUDA fuses (1 - f) x entry onto
// f x next entry, where OpenCL rounds both products, all within the table's largest value.
Bound conversionBound(const Lut1D& table) {
  if (!table.isLinRange) return {0.0f, "the code-indexed lookup, one source on both"};
  return {fusedVsRounded(largestEntry(table.table), largestEntry(table.table)),
          "ApplyInvLUT's interpolation, fused on CUDA only"};
}

// Before the decode the back ends differ by a few units in the last place of values below 10:
// the converted input (above), the unsharp mask and the blend, fused on CUDA only. That is far
// below one code step (1 / 65535), but a value may still fall on either side of an entry boundary,
// so the decoded outputs may lie one step of the decode table apart.
Bound decodeBound(const std::vector<float>& decode) {
  return {largestStep(decode), "one step of the decode table"};
}

}  // namespace

Results sharpenOn(GpuBackEnd& gpu, const OddSize& size, SharpenInput input, float mix) {
  const Taps taps = makeTaps(kDetailTaps);
  const Lut1D inputLut = sharpenInputTable(input);
  const std::vector<float> decode = makeTable(pixelmath::kCodeIndexedEntries, 3.0f);
  // Linear values for the lin-range table, code values for the code-indexed one.
  const PlanarPixel converted =
      gpu.planes(randomPlanes(size, 23, -0.05f, input == SharpenInput::LinRange ? 40.0f : 1.1f));
  const PlanarPixel output = gpu.planes(stalePlanes(size));
  ProcessRGBAFilterSharpen stage(gpu.effect(), {.kernels = tapsOf(taps, kDetailTaps),
                                                .detailSharpScalar = {0.6f, 1.1f, 0.0f},
                                                .decodeLogLUT = decode.data(),
                                                .inputLut = &inputLut,
                                                .input = converted,
                                                .output = output,
                                                .temp = gpu.planes(stalePlanes(size)),
                                                .srcBounds = frameOf(size),
                                                .mix = mix});
  gpu.run(stage, frameOf(size));
  return {{"converted input", gpu.read(converted), conversionBound(inputLut)},
          {"decoded output", gpu.read(output), decodeBound(decode)}};
}

namespace {

// The grain added by the amount: CUDA fuses noise x mix onto the target, where OpenCL rounds the
// product first. At mix 1 the product is exact, so both round the same sum.
Bound addedGrainBound(float mix, float largestNoise, float largestTarget) {
  if (mix == 1.0f) return {0.0f, "noise x 1 is exact: fused or not, one rounding of the same sum"};
  return {fusedVsRounded(mix * largestNoise, largestTarget + mix * largestNoise),
          "the grain's addition, fused on CUDA only"};
}

}  // namespace

Results grainFilterOn(GpuBackEnd& gpu, const OddSize& size, float mix) {
  const Taps taps = makeTaps(kGrainTaps);
  const Planes target = randomPlanes(size, 24, 0.0f, 1.0f);
  const PlanarPixel noise = gpu.planes(randomPlanes(size, 25, -0.05f, 0.05f));
  const PlanarPixel grained = gpu.planes(target);
  ProcessFilterNoise stage(gpu.effect(), {.kernels = tapsOf(taps, kGrainTaps),
                                          .noise = noise,
                                          .temp = gpu.planes(stalePlanes(size)),
                                          .target = grained,
                                          .srcBounds = frameOf(size),
                                          .mix = mix});
  gpu.run(stage, frameOf(size));
  Planes filtered = gpu.read(noise);
  const Bound added = addedGrainBound(mix, largestMagnitude(filtered), largestMagnitude(target));
  return {{"noise filtered in place", std::move(filtered), {0.0f, kSameFilter}},
          {"grained target", gpu.read(grained), added}};
}

namespace {

// How far a resampled value moves, in units of the largest sample magnitude, per pixel that its
// sample position moves along one axis: the slopes of the seven Lanczos weights add up to at most
// 3.15 per pixel, the seven partial results they weigh lie within 3.93 of the result (each a
// weighted mean whose weights' magnitudes sum to at most 1.544 times their total), and the total
// is at least 0.994.
constexpr float kLanczosSlope = 12.5f;
// The magnitudes of the 7 x 7 weights add up to at most 1.544^2 times their total.
constexpr float kWeightSpread = 2.39f;

// The CUDA kernel fuses each sample position, (p - extent / 2) x zoom + centre, which OpenCL
// rounds twice: with |zoom| <= 1 and positions within the image, the two lie
// fusedVsRounded(extent / 2, extent + 1) apart along each axis, which moves the result by
// kLanczosSlope x M per pixel. From positions that differ each back end rounds everything anew: a
// tap's weight, the product of two Lanczos values of two sines each (4 units in the last place on
// OpenCL; the emulation runs the host's sinf), two divisions (2.5 units on OpenCL) and four more
// roundings, lies within 70u of exact, or a few u absolute near the formula's zeros; the 49 fused
// products and the weights' total add 49u, the division 5u. Relative errors e of weights and sums
// move the result by at most e x kWeightSpread x (M + |result|), |result| <= kWeightSpread x M:
// under kRoundingPerSide u x kWeightSpread x (1 + kWeightSpread) x M on each side.
constexpr float kRoundingPerSide = 160.0f;

float weaveTolerance(const OddSize& size, float largest) {
  auto positionsApart = [](int extent) {
    return fusedVsRounded(0.5f * static_cast<float>(extent), static_cast<float>(extent) + 1.0f);
  };
  const float moved = kLanczosSlope * (positionsApart(size.width) + positionsApart(size.height));
  const float rounded = 2.0f * kRoundingPerSide * kUnit * kWeightSpread * (1.0f + kWeightSpread);
  return (moved + rounded) * largest;
}

}  // namespace

Results weaveOn(GpuBackEnd& gpu, const OddSize& size, uint64_t frame, float weave) {
  const Planes in = randomPlanes(size, 26, -1.0f, 3.0f);
  const PlanarPixel dst = gpu.planes(stalePlanes(size));
  ProcessPixelInterpolate stage(gpu.effect(), {.src = gpu.planes(in),
                                               .dst = dst,
                                               .frameIdx = frame,
                                               .weave = weave,
                                               .amplitudeX = 1.0f,
                                               .amplitudeY = 1.0f,
                                               .srcBounds = frameOf(size)});
  gpu.run(stage, frameOf(size));
  return {{"woven planes",
           gpu.read(dst),
           {weaveTolerance(size, largestMagnitude(in)),
            "the sample position, fused on CUDA only, and the device libraries' sines"}}};
}
