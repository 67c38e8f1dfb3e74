/*
 * Builds a synthetic source frame, renders it through a test host instance and checks what comes
 * out. A test makes a source with smallChart, hands it to render together with a Look, then passes
 * the output to the comparisons. The checks that return text scan row by row and stop at the first
 * offending pixel, so an empty string is a pass. Settings live on the instance passed in; nothing
 * is kept here between calls.
 */
#include "RenderTesting.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "ColorCurves.h"

testhost::Image smallChart(int width, int height) {
  testhost::Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Ten doublings across the width: at width 64, x = 32 gives 0.005 x 2^5 = 0.16, and the last
      // column stays just below 5.12.
      const float ramp = 0.005f * std::exp2(10.0f * static_cast<float>(x) / static_cast<float>(width));
      const float tint = static_cast<float>(y) / static_cast<float>(height);
      // A 3 x 3 block at the centre, since offsets of -1, 0 and 1 pass.
      const bool highlight = std::abs(x - width / 2) < 2 && std::abs(y - height / 2) < 2;
      const float r = highlight ? 120.0f : ramp * (0.5f + tint);
      const float g = highlight ? 120.0f : ramp;
      const float b = highlight ? 120.0f : ramp * (1.5f - tint);
      // Alpha grows down the rows from 0.25 to just under 0.75, so rows that get swapped fail the
      // alpha comparison in firstBadPixel.
      image.set(x, y,
                {kessa4Encode(r, kExposureIndex), kessa4Encode(g, kExposureIndex),
                 kessa4Encode(b, kExposureIndex), 0.25f + 0.5f * tint});
    }
  return image;
}

OfxStatus render(testhost::Instance& instance, const Look& look, const testhost::Image& source,
                 const testhost::RenderRequest& request) {
  instance.setChoice("negStock", look.negStock);
  instance.setChoice("printStock", look.printStock);
  instance.setChoice("colorSpaceTransform", look.colorSpaceTransform);
  instance.setParam("weave", look.weave);
  instance.setParam("color", look.color);
  instance.setSourceImage(source);
  return instance.render(request);
}

namespace {

std::string describePixel(const float* p) {
  std::ostringstream text;
  text << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
  return text.str();
}

std::string at(int x, int y) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace

std::string firstBadPixel(const testhost::Image& out, const testhost::Image& source) {
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const float* p = out.pixel(x, y);
      // Alpha must match exactly, with no tolerance; a NaN alpha also fails, as it is unequal to
      // everything.
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]) ||
          p[3] != source.pixel(x, y)[3])
        return at(x, y) + " = " + describePixel(p);
    }
  return {};
}

bool sameImage(const testhost::Image& a, const testhost::Image& b) {
  // Sizes are compared first, which keeps memcmp inside both buffers. Being bitwise, it tells 0.0
  // from -0.0.
  return a.byteCount() == b.byteCount() && std::memcmp(a.data(), b.data(), a.byteCount()) == 0;
}

std::string firstDifferentPixel(const testhost::Image& expected, const testhost::Image& actual) {
  if (!testhost::sameRect(expected.bounds(), actual.bounds())) return "the bounds differ";
  const OfxRectI& b = expected.bounds();
  for (int y = b.y1; y < b.y2; ++y)
    for (int x = b.x1; x < b.x2; ++x)
      if (std::memcmp(expected.pixel(x, y), actual.pixel(x, y), sizeof(testhost::RGBA)) != 0)
        return at(x, y) + ": expected " + describePixel(expected.pixel(x, y)) + ", got " +
               describePixel(actual.pixel(x, y));
  return {};
}

testhost::Image untouchedOutput(const testhost::Image& frame) {
  return testhost::Image(frame.bounds(), testhost::nanPixel());
}

void copyRegion(testhost::Image& into, const testhost::Image& from, const OfxRectI& region) {
  for (int y = region.y1; y < region.y2; ++y)
    std::memcpy(into.pixel(region.x1, y), from.pixel(region.x1, y),
                static_cast<size_t>(region.x2 - region.x1) * sizeof(testhost::RGBA));
}
