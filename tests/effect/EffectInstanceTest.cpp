/*
 * Drives single instances of the effect through the host's calls: the identity question, change
 * notices and renders. The render tests put a known pattern in the Output and ask the host to keep
 * it, so that a refused or empty render can be told from one that wrote pixels. They check the
 * status together with that pattern, and the host's counters show whether working memory was
 * allocated or an image was left unreleased.
 */
#include "EffectFixture.h"
#include "testhost/Image.h"

namespace {

// Reads the flags from the instance's parameters, not from the context descriptor, so a change
// made by an instance callback would show here. It stops at the first flag that is not 1.
bool allEnabled(testhost::Instance& instance) {
  for (const char* name :
       {"halation", "grain", "detail", "negStock", "color", "weave", "colorSpaceTransform"})
    if (instance.node().paramProps(name).getInt(kOfxParamPropEnabled) != 1) return false;
  return true;
}

// With the four amounts at zero the host may pass on Source at the same time, here 7.5, instead of
// rendering. Detail at 0.7 and another print stock are set to show that neither prevents this.
TEST(EffectInstance, IdentityOnlyWhenAllFourAmountsAreZero) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  for (const char* name : {"grain", "halation", "color", "weave"}) instance.setParam(name, 0.0);
  instance.setParam("detail", 0.7);
  instance.setChoice("printStock", 3);
  const testhost::IdentityResult identity = instance.isIdentity(7.5);
  EXPECT_EQ(identity.status, kOfxStatOK);
  EXPECT_EQ(identity.clip, "Source");
  EXPECT_EQ(identity.time, 7.5);
  for (const char* name : {"grain", "halation", "color", "weave"}) {
    // 1e-300 is above zero as a double but becomes zero as a float, so the comparison must be made
    // in double and without a tolerance.
    instance.setParam(name, 1e-300);
    EXPECT_EQ(instance.isIdentity(7.5).status, kOfxStatReplyDefault) << name;
    // Back to zero, so that the next round again has a single amount above zero.
    instance.setParam(name, 0.0);
  }
}

// The flags are checked before and after, so a failure tells a wrong initial state from one caused
// by a change notice.
TEST(EffectInstance, ChangesKeepEveryParameterEnabled) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  EXPECT_TRUE(allEnabled(instance));
  EXPECT_EQ(instance.paramChanged("printStock"), kOfxStatOK);
  EXPECT_EQ(instance.paramChanged("detail"), kOfxStatOK);
  EXPECT_EQ(instance.instanceChanged(kOfxTypeClip, "Output"), kOfxStatOK);
  EXPECT_EQ(instance.instanceChanged(kOfxTypeClip, "Source"), kOfxStatOK);
  EXPECT_TRUE(allEnabled(instance));
}

// Byte output pairs with a byte Source, so its refusal is about the depth itself. In the last case
// the Output is acceptable and the two depths disagree, which gives a different status,
// kOfxStatErrValue.
TEST(EffectInstance, RefusedRendersLeaveTheOutputUntouched) {
  struct Case {
    const char* what;
    const char* outputDepth;
    const char* outputComponents;
    const char* sourceDepth;
    OfxStatus status;
  } cases[] = {
      {"alpha output", kOfxBitDepthFloat, kOfxImageComponentAlpha, kOfxBitDepthFloat, kOfxStatErrUnsupported},
      {"byte output", kOfxBitDepthByte, kOfxImageComponentRGBA, kOfxBitDepthByte, kOfxStatErrUnsupported},
      {"source depth differs", kOfxBitDepthFloat, kOfxImageComponentRGBA, kOfxBitDepthHalf, kOfxStatErrValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case starts the allocation count afresh.
    EffectFixture fixture;
    testhost::Instance& instance = fixture.instance();
    instance.setClipFormat("Output", c.outputDepth, c.outputComponents);
    instance.setClipFormat("Source", c.sourceDepth, kOfxImageComponentRGBA);
    EXPECT_EQ(renderKeeping(instance, 0.25f), c.status);
    EXPECT_TRUE(outputUntouched(instance, 0.25f));
    EXPECT_EQ(fixture.host().imageMemoryStats().allocations, 0);  // refused before any buffer
    EXPECT_EQ(instance.outstandingImages(), 0);
  }
}

// The stages address Source, Output and planes with one set of coordinates from (0, 0): frames
// that do not share it are refused before any buffer exists rather than read out of bounds.
TEST(EffectInstance, FramesOfDifferentGeometryAreRefused) {
  // In the first case the Output is 12 pixels wide and the Source 16. In the second both
  // rectangles are the same 16 by 8, so it is the origin (4, 2) alone that gets them refused.
  struct Case {
    const char* what;
    OfxRectI source, output;
  } cases[] = {{"smaller output", {0, 0, 16, 8}, {0, 0, 12, 8}},
               {"shifted origin", {4, 2, 20, 10}, {4, 2, 20, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectFixture fixture;
    testhost::Instance& instance = fixture.instance();
    instance.setSourceImage(testhost::Image(c.source, {0.3f, 0.4f, 0.5f, 1.0f}));
    instance.setOutputImage(testhost::Image(c.output, {0.25f, 0.25f, 0.25f, 0.25f}));
    testhost::RenderRequest request;
    request.outputFill = testhost::OutputFill::Keep;
    EXPECT_EQ(instance.render(request), kOfxStatErrUnsupported);
    EXPECT_TRUE(outputUntouched(instance, 0.25f));
    EXPECT_EQ(fixture.host().imageMemoryStats().allocations, 0);
  }
}

// The status is OK although nothing is drawn, so the kept pattern is what proves that no pixel was
// written.
TEST(EffectInstance, MissingSourceImageEndsTheRenderQuietly) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  instance.setClipHasImage("Source", false);
  EXPECT_EQ(renderKeeping(instance, 0.5f), kOfxStatOK);
  EXPECT_TRUE(outputUntouched(instance, 0.5f));
  EXPECT_EQ(instance.outstandingImages(), 0);
}

}  // namespace
