// Values no legal frame or parameter holds: pixels that are not numbers or infinite, and amounts
// beyond their declared range. Each renders as the nearest legal value would.
#include <cmath>
#include <limits>

#include "EffectFixture.h"
#include "RenderTesting.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The highest input the I/O space's first table reads as its own: code value 68811 / 65535 for
// the log spaces (code-indexed), linear 469 for the linear ones (lin-range).
constexpr float kLogTop = 68811.0f / 65535.0f;
constexpr float kLinearTop = 469.0f;

float legalPixelValue(float v, float top) {
  if (std::isnan(v)) return 0.0f;
  if (std::isinf(v)) return v > 0.0f ? top : 0.0f;
  return v;
}

// A frame with one bad pixel renders as the frame with that pixel made legal: NaN as 0, an
// infinity as the nearest end of what the I/O space's first table reads. Without this the
// convolutions spread one such pixel over a square the size of their kernels.
TEST(Render, BadPixelsRenderAsTheirNearestLegalValues) {
  struct Space {
    int value;
    float top;
  } spaces[] = {{0, kLogTop}, {1, kLinearTop}, {2, kLogTop}, {3, kLinearTop}};
  struct BadPixel {
    int x, y;
    testhost::RGBA value;
  } badPixels[] = {{10, 10, {kNaN, kNaN, kNaN, 0.5f}},
                   {40, 30, {kInf, kInf, kInf, 0.5f}},
                   {25, 40, {-kInf, -kInf, -kInf, 0.5f}},
                   {63, 0, {0.2f, kNaN, -kInf, 0.5f}},
                   {0, 47, {kInf, 0.3f, kNaN, 0.5f}}};
  const testhost::Image chart = smallChart(64, 48);
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  for (const Space& space : spaces)
    for (const BadPixel& bad : badPixels) {
      SCOPED_TRACE(testing::Message()
                   << "space " << space.value << ", pixel (" << bad.x << ", " << bad.y << ")");
      testhost::Image source = chart;
      testhost::Image legal = chart;
      source.set(bad.x, bad.y, bad.value);
      legal.set(bad.x, bad.y,
                {legalPixelValue(bad.value[0], space.top), legalPixelValue(bad.value[1], space.top),
                 legalPixelValue(bad.value[2], space.top), bad.value[3]});
      const Look look{0, 0, space.value, 1.0};
      ASSERT_EQ(render(instance, look, legal), kOfxStatOK);
      const testhost::Image expected = instance.outputImage();
      ASSERT_EQ(firstBadPixel(expected, legal), "");
      ASSERT_EQ(render(instance, look, source), kOfxStatOK);
      EXPECT_EQ(firstDifferentPixel(expected, instance.outputImage()), "");
    }
}

// An amount beyond its declared range renders as the nearest end of the range, and one that is
// not a number as 0: the amount of a stage that does nothing.
TEST(Render, AmountsOutOfRangeRenderAsTheNearestLegalAmount) {
  constexpr double kHuge = 3.5e38;
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* param;
    double value, legal;
  } cases[] = {
      {"grain", kNotANumber, 0.0}, {"grain", kInfinity, 1.0},  {"grain", -kInfinity, 0.0},
      {"grain", kHuge, 1.0},       {"grain", -0.5, 0.0},       {"halation", kNotANumber, 0.0},
      {"halation", kHuge, 1.0},    {"halation", -kHuge, 0.0},  {"color", kNotANumber, 0.0},
      {"color", kInfinity, 1.0},   {"color", -kInfinity, 0.0}, {"color", kHuge, 1.0},
      {"weave", kNotANumber, 0.0}, {"weave", kInfinity, 1.0},  {"weave", -kInfinity, 0.0},
      {"weave", 3e9, 1.0},         {"weave", kHuge, 1.0},      {"weave", 1.5, 1.0},
  };
  const testhost::Image source = smallChart(48, 32);
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  instance.setSourceImage(source);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.param << " = " << c.value);
    for (const char* amount : {"grain", "halation", "color"}) instance.setParam(amount, 0.6);
    instance.setParam("weave", 0.6);
    instance.setParam(c.param, c.legal);
    ASSERT_EQ(instance.render(testhost::RenderRequest(3.0)), kOfxStatOK);
    const testhost::Image expected = instance.outputImage();
    ASSERT_EQ(firstBadPixel(expected, source), "");
    instance.setParam(c.param, c.value);
    ASSERT_EQ(instance.render(testhost::RenderRequest(3.0)), kOfxStatOK);
    EXPECT_EQ(firstDifferentPixel(expected, instance.outputImage()), "");
  }
}

}  // namespace
