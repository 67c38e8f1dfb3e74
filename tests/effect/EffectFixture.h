// Loads the built bundle into the test host and gives a test a live instance of the effect.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testhost/Effect.h"
#include "testhost/Host.h"
#include "testhost/PluginBinary.h"

class EffectFixture {
 public:
  explicit EffectFixture(testhost::HostOptions options = {}) : host_(std::move(options)) {
    std::string error;
    binary_ = testhost::PluginBinary::load(EMULSIA_BUNDLE_PATH, &error);
    if (!binary_) throw std::runtime_error("cannot load the bundle: " + error);
    OfxStatus status = kOfxStatOK;
    effect_ = host_.loadEffect(*binary_, 0, &status);
    if (!effect_) throw std::runtime_error("load/describe failed: " + testhost::statusName(status));
  }
  ~EffectFixture() {
    instance_.reset();
    if (effect_) effect_->unload();
  }

  testhost::Host& host() { return host_; }
  testhost::Effect& effect() { return *effect_; }

  testhost::Instance& instance(const std::string& context = kOfxImageEffectContextFilter) {
    if (!instance_) {
      OfxStatus status = effect_->describeInContext(context);
      if (status != kOfxStatOK)
        throw std::runtime_error("describeInContext: " + testhost::statusName(status));
      instance_ = effect_->createInstance(context, &status);
      if (!instance_) throw std::runtime_error("createInstance: " + testhost::statusName(status));
    }
    return *instance_;
  }

 private:
  testhost::Host host_;
  std::unique_ptr<testhost::PluginBinary> binary_;
  std::unique_ptr<testhost::Effect> effect_;
  std::unique_ptr<testhost::Instance> instance_;
};
