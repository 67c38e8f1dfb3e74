#include <cmath>

#include "ColorCurves.h"
#include "EffectFixture.h"
#include "RenderTesting.h"

namespace {

// Every combination of the choices, weave off and on, on one and on sixteen host threads: the
// results must be finite, keep the Source alpha and not depend on the thread count. The frame is
// large enough for the host to split it over all sixteen workers.
TEST(Render, EveryLookIsFiniteAndIndependentOfTheThreadCount) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  const testhost::Image source = smallChart(320, 208);
  for (int negStock = 0; negStock < 4; ++negStock)
    for (int printStock = 0; printStock < 5; ++printStock)
      for (int space = 0; space < 4; ++space)
        for (double weave : {0.0, 1.0}) {
          SCOPED_TRACE(testing::Message()
                       << negStock << "/" << printStock << "/" << space << " weave " << weave);
          fixture.host().setCpuCount(1);
          ASSERT_EQ(render(instance, {negStock, printStock, space, weave}, source), kOfxStatOK);
          const testhost::Image single = instance.outputImage();
          ASSERT_EQ(firstBadPixel(single, source), "");
          fixture.host().setCpuCount(16);
          ASSERT_EQ(render(instance, {negStock, printStock, space, weave}, source), kOfxStatOK);
          ASSERT_TRUE(sameImage(single, instance.outputImage()));
        }
  EXPECT_EQ(fixture.host().imageMemoryStats().liveBlocks, 0);
  EXPECT_EQ(instance.outstandingImages(), 0);
}

// With every amount at 0 each stage still converts its encoding, so the frame travels through
// all the conversion tables of its I/O space and must come back as it went in, up to the
// quantisation of the code-indexed tables. A table wired to the wrong space fails this at once.
TEST(Render, NeutralAmountsRoundTripEveryIoSpace) {
  struct Space {
    int value;
    float (*encode)(float);
    // The code-indexed tables truncate to steps of 1/65535 of a code value: a few steps in the
    // log spaces, a fraction of a percent of the value in the linear ones.
    float relative, absolute;
  } spaces[] = {{0, [](float x) { return kessa4Encode(x, kExposureIndex); }, 0.0f, 1e-4f},
                {1, [](float x) { return x; }, 3e-3f, 1e-5f},
                {2, [](float x) { return kessa3Encode(x); }, 0.0f, 1e-4f},
                {3, [](float x) { return x; }, 3e-3f, 1e-5f}};
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  for (const char* amount : {"grain", "halation"}) instance.setParam(amount, 0.0);
  for (const Space& space : spaces) {
    testhost::Image source(40, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 40; ++x) {
        const float linear = 0.02f * std::exp2(static_cast<float>(x) / 5.0f);  // 0.02 .. 5
        source.set(x, y,
                   {space.encode(linear), space.encode(linear * 0.7f), space.encode(linear * 1.3f), 1.0f});
      }
    ASSERT_EQ(render(instance, {1, 2, space.value, 0.0, 0.0}, source), kOfxStatOK);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 40; ++x)
        for (int c = 0; c < 3; ++c) {
          const float in = source.pixel(x, y)[c];
          ASSERT_NEAR(instance.outputImage().pixel(x, y)[c], in,
                      space.relative * std::fabs(in) + space.absolute)
              << "I/O space " << space.value << ", pixel (" << x << ", " << y << ") channel " << c;
        }
  }
}

// Halation spreads the bright highlight into its grey surround, red most of all. A quarter of
// the reference width keeps the glow a few pixels wide.
TEST(Render, HalationGlowsAroundTheHighlight) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  instance.setParam("grain", 0.0);
  const testhost::Image source = smallChart(1152, 48);
  testhost::Image withHalation[2];
  for (double halation : {0.0, 1.0}) {
    instance.setParam("halation", halation);
    ASSERT_EQ(render(instance, {0, 0, 0, 0.0, 0.0}, source), kOfxStatOK);
    withHalation[halation > 0.0] = instance.outputImage();
  }
  const float* off = withHalation[0].pixel(576 + 5, 24);
  const float* on = withHalation[1].pixel(576 + 5, 24);
  EXPECT_GT(on[0] - off[0], on[2] - off[2]);
  EXPECT_GT(on[2], off[2]);
}

// Frames far smaller than any kernel: the borders carry every tap, for every look and with weave.
TEST(Render, TinyFramesRenderFinitePixels) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  for (auto [width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    const testhost::Image source = smallChart(width, height);
    ASSERT_EQ(render(instance, {2, 1, 3, 1.0}, source), kOfxStatOK);
    EXPECT_EQ(firstBadPixel(instance.outputImage(), source), "");
  }
}

TEST(Render, SameFrameTwiceGivesTheSameGrain) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  const testhost::Image source = smallChart(64, 40);
  ASSERT_EQ(render(instance, {}, source, 12.9), kOfxStatOK);
  const testhost::Image first = instance.outputImage();
  ASSERT_EQ(render(instance, {}, source, 12.2), kOfxStatOK);
  EXPECT_TRUE(sameImage(first, instance.outputImage()));
  ASSERT_EQ(render(instance, {}, source, 13.0), kOfxStatOK);
  EXPECT_FALSE(sameImage(first, instance.outputImage()));
  EXPECT_EQ(render(instance, {}, source, -1.0), kOfxStatOK);
}

TEST(Render, UnsupportedStocksFailAndLeaveTheOutput) {
  struct Case {
    int negStock, printStock;
  } cases[] = {{4, 0}, {-1, 0}, {0, 5}, {0, -1}};
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  for (const Case& c : cases) {
    EXPECT_EQ(render(instance, {c.negStock, c.printStock}, smallChart(16, 8)), kOfxStatFailed);
    EXPECT_TRUE(std::isnan(instance.outputImage().pixel(3, 3)[0]));
    EXPECT_EQ(fixture.host().imageMemoryStats().allocations, 0);
  }
}

// A render window smaller than the frame gives exactly the pixels of the same region of a whole
// render, whatever the host's pooled image memory still holds from an earlier frame, and nothing
// outside the window is written.
TEST(Render, AWindowGivesTheSameRegionOfAWholeRender) {
  const OfxRectI windows[] = {
      {5, 3, 27, 13}, {0, 0, 40, 1}, {39, 23, 40, 24}, {0, 10, 40, 12}, {17, 0, 18, 24}};
  const testhost::Image source = smallChart(40, 24);
  // Flat and bright: what the pool keeps of its planes differs everywhere from the chart's.
  const testhost::Image earlier(40, 24, {1.0f, 1.0f, 1.0f, 1.0f});
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  for (int space : {0, 3})
    for (double weave : {0.0, 1.0}) {
      const Look look{1, 2, space, weave};
      ASSERT_EQ(render(instance, look, source), kOfxStatOK);
      const testhost::Image whole = instance.outputImage();
      for (const OfxRectI& window : windows) {
        SCOPED_TRACE(testing::Message() << "space " << space << " weave " << weave << " window " << window.x1
                                        << "," << window.y1 << " " << window.x2 << "," << window.y2);
        ASSERT_EQ(render(instance, look, earlier), kOfxStatOK);
        ASSERT_EQ(render(instance, look, source, testhost::RenderRequest(3.0, window)), kOfxStatOK);
        testhost::Image expected = untouchedOutput(source);
        copyRegion(expected, whole, window);
        EXPECT_EQ(firstDifferentPixel(expected, instance.outputImage()), "");
      }
    }
}

}  // namespace
