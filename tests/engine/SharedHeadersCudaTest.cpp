// Where the CUDA kernels compute differently from the CPU on purpose: each fused form beside its
// rounded one in the shared headers differs on some inputs, and never by more than rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "CudaStageTesting.h"
#include "DetailMath.h"
#include "EngineReference.h"
#include "FilterMath.h"
#include "GrainMath.h"
#include "LutLookup.h"
#include "WeaveMath.h"

namespace {

using namespace pixelmath;

struct FormPair {
  const char* name;
  std::function<float(float, float, float)> cpu;
  std::function<float(float, float, float)> cuda;
};

const std::vector<float> kTable = makeTable(kLinRangeEntries, 1.0f);

const FormPair kPairs[] = {
    {"Blend", [](float a, float b, float m) { return blendMix(a, b, 1.0f - m, m); },
     [](float a, float b, float m) { return blendMixCuda(a, b, 1.0f - m, m); }},
    {"Subtract", [](float a, float b, float s) { return unsharp(a, b, s); },
     [](float a, float b, float s) { return unsharpCuda(a, b, s); }},
    {"HalationAddBack",
     [](float t, float b, float g) { return halationAddBackCpu(t, b, g, 0.7f, 1.0f - 0.7f); },
     [](float t, float b, float g) { return halationAddBackCuda(t, b, g, 1.0f / (g + 1.0f), 0.7f); }},
    {"ApplyInvLUT", [](float v, float, float) { return lookupLinRangeCpu(kTable.data(), v); },
     [](float v, float, float) { return lookupLinRangeCuda(kTable.data(), v); }},
    {"GainEncode", [](float v, float, float) { return lookupLinRangeCpu(kTable.data(), v); },
     [](float v, float, float) { return lookupLinRangeByReciprocalCuda(kTable.data(), v); }},
    {"GrainSigma", [](float s, float i, float v) { return grainSigma(s, i, v); },
     [](float s, float i, float v) { return grainSigmaCuda(s, i, v); }},
    {"GrainCoupling", [](float a, float b, float m) { return coupleGrain(a, b, m, b - a, 0.3f); },
     [](float a, float b, float m) { return coupleGrainCuda(a, b, m, b - a, 0.3f); }},
    {"AddGrain", [](float t, float n, float m) { return addGrain(t, n, m); },
     [](float t, float n, float m) { return addGrainCuda(t, n, m); }},
    {"FilterTap", [](float s, float x, float k) { return filterTapCpu(s, x, k); },
     [](float s, float x, float k) { return filterTapGpu(s, x, k); }},
    {"LanczosTap", [](float s, float w, float p) { return lanczosAccumulateCpu(s, w, p); },
     [](float s, float w, float p) { return lanczosAccumulateGpu(s, w, p); }},
};

std::ostream& operator<<(std::ostream& os, const FormPair& p) {
  return os << p.name;
}

class FusedFormTest : public ::testing::TestWithParam<FormPair> {};

// Inputs of order 1 to 40 (the lookups' linear values up to 40): a fused multiply-add saves one
// rounding, so the forms part by at most a few units in the last place of the larger terms,
// 1e-5 of them at most.
TEST_P(FusedFormTest, DiffersOnSomeInputsByRoundingOnly) {
  const FormPair& pair = GetParam();
  std::mt19937 rng(51);
  std::uniform_real_distribution<float> value(0.0f, 40.0f);
  std::uniform_real_distribution<float> weight(0.0f, 1.0f);
  int differing = 0;
  for (int i = 0; i < 20000; ++i) {
    const float a = value(rng);
    const float b = weight(rng) * 3.0f;
    const float c = weight(rng);
    const float cpu = pair.cpu(a, b, c);
    const float cuda = pair.cuda(a, b, c);
    differing += cpu != cuda ? 1 : 0;
    ASSERT_NEAR(cpu, cuda, 1e-5f * (1.0f + std::fabs(a)))
        << pair.name << " at " << a << ", " << b << ", " << c;
  }
  EXPECT_GT(differing, 0) << pair.name << ": the fused form never differed";
}

INSTANTIATE_TEST_SUITE_P(Forms, FusedFormTest, ::testing::ValuesIn(kPairs), caseName<FormPair>);

TEST(CudaForms, ChannelTermsAreTheHashedChannelOffsets) {
  EXPECT_EQ(kNoiseChannelTermRCuda, noiseChannelTerm(0));
  EXPECT_EQ(kNoiseChannelTermGCuda, noiseChannelTerm(1));
  EXPECT_EQ(kNoiseChannelTermBCuda, noiseChannelTerm(2));
}

TEST(CudaForms, ReciprocalOf469IsTheNearestFloat) {
  EXPECT_EQ(kLUTScaleReciprocal, static_cast<float>(1.0 / 469.0));
}

// The kernel's sample position: the offset from the centre times the zoom factor, fused onto the
// centre, against the CPU's division by the reciprocal zoom in double: within a unit in the last
// place of positions up to 2160 (2.4e-4).
TEST(CudaForms, LanczosPositionAgreesWithTheCpuDivisionWithinRounding) {
  const float zoomFactor = 2158.0f / 2160.0f;
  const double zoom = 1.0 / static_cast<double>(zoomFactor);
  for (int p = 0; p < 2160; p += 7) {
    const double cpu = (p - 1080.0) / zoom + 1080.25;
    EXPECT_NEAR(lanczosPositionCuda(p, 2160.0f, zoomFactor, 1080.25f), cpu, 2e-4) << "pixel " << p;
  }
}

}  // namespace
