#include <cmath>
#include <cstring>

#include "ColorCurves.h"
#include "EffectFixture.h"
#include "testhost/Image.h"

namespace {

// A small frame with a ramp, colour and a bright highlight, in Kessa4 code values.
testhost::Image smallChart(int width, int height) {
  testhost::Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float ramp = 0.005f * std::exp2(10.0f * static_cast<float>(x) / static_cast<float>(width));
      const float tint = static_cast<float>(y) / static_cast<float>(height);
      const bool highlight = std::abs(x - width / 2) < 2 && std::abs(y - height / 2) < 2;
      const float r = highlight ? 120.0f : ramp * (0.5f + tint);
      const float g = highlight ? 120.0f : ramp;
      const float b = highlight ? 120.0f : ramp * (1.5f - tint);
      image.set(x, y,
                {kessa4Encode(r, kExposureIndex), kessa4Encode(g, kExposureIndex),
                 kessa4Encode(b, kExposureIndex), 0.25f + 0.5f * tint});
    }
  return image;
}

struct Look {
  int negStock = 0, printStock = 0, colorSpaceTransform = 0;
  double weave = 0.0, color = 1.0;
};

OfxStatus render(testhost::Instance& instance, const Look& look, const testhost::Image& source,
                 double time = 3.0) {
  instance.setChoice("negStock", look.negStock);
  instance.setChoice("printStock", look.printStock);
  instance.setChoice("colorSpaceTransform", look.colorSpaceTransform);
  instance.setParam("weave", look.weave);
  instance.setParam("color", look.color);
  instance.setSourceImage(source);
  testhost::RenderRequest request;
  request.time = time;
  return instance.render(request);
}

// Empty when every pixel is finite and keeps the Source alpha; else the first bad pixel.
std::string firstBadPixel(const testhost::Image& out, const testhost::Image& source) {
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const float* p = out.pixel(x, y);
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]) ||
          p[3] != source.pixel(x, y)[3])
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") = " + std::to_string(p[0]) +
               " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3]);
    }
  return {};
}

bool sameImage(const testhost::Image& a, const testhost::Image& b) {
  return a.byteCount() == b.byteCount() && std::memcmp(a.data(), b.data(), a.byteCount()) == 0;
}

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

TEST(Render, AbortFromTheStartLeavesTheOutputAsHanded) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  instance.setAbort(true);
  ASSERT_EQ(render(instance, {}, smallChart(32, 16)), kOfxStatOK);
  const testhost::Image& out = instance.outputImage();
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) ASSERT_TRUE(std::isnan(out.pixel(x, y)[0]));
}

// Poll index at which a step starts in I/O space 0: one poll before each of the seven steps and
// one per row in the conversion to planes and in the conversion back (the print look, without an
// input table, polls once per row after its own step poll).
int firstPollOfStep(int step, int height) {
  if (step == 1) return 0;
  if (step <= 6) return step - 1 + height;
  return 6 + 2 * height;
}

TEST(Render, AbortIsAskedBeforeEachStepAndPerConvertedRow) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  const testhost::Image source = smallChart(32, 16);
  ASSERT_EQ(render(instance, {}, source), kOfxStatOK);
  EXPECT_EQ(instance.abortPolls(), 7 + 3 * source.height());
}

TEST(Render, AbortSkipsExactlyTheStepItIsRaisedBefore) {
  const testhost::Image source = smallChart(32, 16);
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  ASSERT_EQ(render(instance, {0, 0, 0, 0.0, 0.0}, source), kOfxStatOK);
  const testhost::Image ungraded = instance.outputImage();

  // Without the print look the Output keeps the film planes as they were converted back.
  const int printLook = firstPollOfStep(7, source.height());
  instance.setAbortPoll([&](int poll) { return poll == printLook; });
  ASSERT_EQ(render(instance, {}, source), kOfxStatOK);
  EXPECT_TRUE(sameImage(ungraded, instance.outputImage()));

  // Without the conversion back nothing reaches the Output, which keeps the host's NaN.
  const int conversion = firstPollOfStep(6, source.height());
  instance.setAbortPoll([&](int poll) { return poll == conversion; });
  ASSERT_EQ(render(instance, {}, source), kOfxStatOK);
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x) ASSERT_TRUE(std::isnan(instance.outputImage().pixel(x, y)[0]));
}

}  // namespace
