// The built bundle in the test host.
#pragma once

#include <gtest/gtest.h>

#include "testhost/Session.h"

class EffectFixture : public testhost::Session {
 public:
  explicit EffectFixture(testhost::HostOptions options = {})
      : Session(EMULSIA_BUNDLE_PATH, std::move(options)) {}
};
