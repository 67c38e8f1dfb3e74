// The built bundle in the test host.
#pragma once

#include <gtest/gtest.h>

#include "testhost/Session.h"

class EffectFixture : public testhost::Session {
 public:
  explicit EffectFixture(testhost::HostOptions options = {})
      : Session(EMULSIA_BUNDLE_PATH, std::move(options)) {}
};

// The Output keeps the host's pattern: nothing of it may be written when a render is refused.
inline bool outputUntouched(const testhost::Instance& instance, float pattern) {
  const testhost::Image& out = instance.outputImage();
  for (int y = out.bounds().y1; y < out.bounds().y2; ++y)
    for (int x = out.bounds().x1; x < out.bounds().x2; ++x)
      for (int c = 0; c < 4; ++c)
        if (out.pixel(x, y)[c] != pattern) return false;
  return true;
}

// A flat 16x8 Source rendered into an Output holding the pattern, which the host leaves there.
inline OfxStatus renderKeeping(testhost::Instance& instance, float pattern,
                               const testhost::ImageLayout& layout = {}) {
  instance.setSourceImage(testhost::Image(16, 8, {0.3f, 0.4f, 0.5f, 1.0f}));
  instance.setOutputImage(testhost::Image(16, 8, {pattern, pattern, pattern, pattern}));
  testhost::RenderRequest request;
  request.outputFill = testhost::OutputFill::Keep;
  request.layout = layout;
  return instance.render(request);
}
