// Our OFX declarations are written by hand, so a misspelt name still compiles and
// links; a real host would simply never see the property. These pin the spelling
// every host uses for names that are easy to get wrong.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <type_traits>

#include "ofxGPURender.h"
#include "ofxImageEffect.h"

namespace {

struct Spelling {
  const char* declared;
  const char* standard;
};

void PrintTo(const Spelling& s, std::ostream* os) {
  *os << s.standard;
}

class StandardNamesTest : public ::testing::TestWithParam<Spelling> {};

TEST_P(StandardNamesTest, DeclaredAsEveryHostSpellsIt) {
  EXPECT_STREQ(GetParam().declared, GetParam().standard);
}

INSTANTIATE_TEST_SUITE_P(
    Names, StandardNamesTest,
    ::testing::Values(
        Spelling{kOfxImageEffectPropSupportsMultipleClipDepths, "OfxImageEffectPropMultipleClipDepths"},
        Spelling{kOfxImagePreMultiplied, "OfxImageAlphaPremultiplied"},
        Spelling{kOfxImageEffectPropSupportsMultipleClipPARs, "OfxImageEffectPropSupportsMultipleClipPARs"},
        Spelling{kOfxImageEffectPropPreMultiplication, "OfxImageEffectPropPreMultiplication"},
        Spelling{kOfxImageEffectPluginApi, "OfxImageEffectPluginAPI"},
        Spelling{kOfxImageFieldLower, "OfxFieldLower"},
        Spelling{kOfxImageEffectPropOpenCLSupported, "OfxImageEffectPropOpenCLSupported"},
        Spelling{kOfxImageEffectOutputClipName, "Output"}),
    [](const ::testing::TestParamInfo<Spelling>& info) { return std::string(info.param.standard); });

// ABI facts a hand-written declaration easily gets wrong.
static_assert(kOfxFlagInfiniteMin == INT_MIN && kOfxFlagInfiniteMax == INT_MAX);
static_assert(std::is_same_v<OfxThreadFunctionV1, void(unsigned int, unsigned int, void*)>);

}  // namespace
