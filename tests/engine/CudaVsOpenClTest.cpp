// Every stage's CUDA kernels, run over the emulation, against its OpenCL kernels on the test's
// device, on the same small images of odd sizes: bit for bit where the two sources compute alike,
// else within what the CUDA kernels' fused multiply-adds (and, for the weave, the device libraries'
// sines) can move.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "CudaVsOpenClStages.h"

namespace {

// Each entry's name becomes the first part of a test name, so it must be unique and hold only
// letters, digits and underscores; a mix of 0.3 is therefore written Mix3 and 1.0 Mix10.
// StageCase::run is a plain function pointer, so a stage that takes more than the back end and the
// size is wrapped in a lambda, which must capture nothing to convert.
const StageCase kStageCases[] = {
    {"ConvertToPlanar", convertToPlanarOn},
    {"ConvertFromPlanarAlpha", convertFromPlanarAlphaOn},
    {"PrintLookWithoutTables",
     [](GpuBackEnd& gpu, const OddSize& size) { return printLookOn(gpu, size, LookTables::None); }},
    {"PrintLookCodeIndexed",
     [](GpuBackEnd& gpu, const OddSize& size) { return printLookOn(gpu, size, LookTables::CodeIndexed); }},
    {"PrintLookLinRangeOutput",
     [](GpuBackEnd& gpu, const OddSize& size) { return printLookOn(gpu, size, LookTables::LinRangeOutput); }},
    {"HalationGain", halationGainOn},
    {"GrainNoiseFlat",
     [](GpuBackEnd& gpu, const OddSize& size) { return grainNoiseOn(gpu, size, Grain::Flat); }},
    {"GrainNoiseShaped",
     [](GpuBackEnd& gpu, const OddSize& size) { return grainNoiseOn(gpu, size, Grain::Shaped); }},
    {"SeparableFilter", separableFilterOn},
    {"BlurMix10", [](GpuBackEnd& gpu, const OddSize& size) { return blurOn(gpu, size, 1.0f); }},
    {"BlurMix3", [](GpuBackEnd& gpu, const OddSize& size) { return blurOn(gpu, size, 0.3f); }},
    {"SharpenCodeIndexedMix10",
     [](GpuBackEnd& gpu, const OddSize& size) {
       return sharpenOn(gpu, size, SharpenInput::CodeIndexed, 1.0f);
     }},
    {"SharpenLinRangeMix3",
     [](GpuBackEnd& gpu, const OddSize& size) { return sharpenOn(gpu, size, SharpenInput::LinRange, 0.3f); }},
    {"GrainFilterMix10", [](GpuBackEnd& gpu, const OddSize& size) { return grainFilterOn(gpu, size, 1.0f); }},
    {"GrainFilterMix6", [](GpuBackEnd& gpu, const OddSize& size) { return grainFilterOn(gpu, size, 0.6f); }},
    {"WeaveHalfLargestVerticalOffset",
     [](GpuBackEnd& gpu, const OddSize& size) { return weaveOn(gpu, size, 232, 0.5f); }},
    {"WeaveFullLargestHorizontalOffset",
     [](GpuBackEnd& gpu, const OddSize& size) { return weaveOn(gpu, size, 199 + 240, 1.0f); }},
};

using StageParam = std::tuple<StageCase, OddSize>;

class CudaVsOpenCL : public ::testing::TestWithParam<StageParam> {};

TEST_P(CudaVsOpenCL, StageAgrees) {
  OpenClQueue queue;
  // The queue is checked before expectBackEndsAgree builds a back end on it.
  REQUIRE_OPENCL(queue);
  const auto& [stageCase, size] = GetParam();
  // Both back ends are created and destroyed inside this call, so no planes or images carry over
  // from one case to the next.
  expectBackEndsAgree(queue, stageCase, size);
}

// Combine pairs every stage with every odd size, so a new row in kStageCases is run at all sizes
// without further registration.
INSTANTIATE_TEST_SUITE_P(Stages, CudaVsOpenCL,
                         ::testing::Combine(::testing::ValuesIn(kStageCases), ::testing::ValuesIn(kOddSizes)),
                         [](const ::testing::TestParamInfo<StageParam>& info) {
                           // Joins the stage and size names, so a failure shows both; without this
                           // generator the cases would be told apart by index alone.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  nameOf(std::get<1>(info.param));
                         });

}  // namespace
