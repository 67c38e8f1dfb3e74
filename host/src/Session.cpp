/*
 * Owns the chain from plug-in binary through host and effect to a single instance, where each
 * stage needs the one before it. The constructor goes as far as the loaded effect, the instance
 * waits for its first request, and failures surface as std::runtime_error.
 */
#include "testhost/Session.h"

#include <stdexcept>

namespace testhost {

Session::Session(const std::string& bundlePath, HostOptions options) {
  std::string error;
  binary_ = PluginBinary::load(bundlePath, &error);
  if (!binary_) throw std::runtime_error("cannot load " + bundlePath + ": " + error);
  host_ = std::make_unique<Host>(std::move(options));
  OfxStatus status = kOfxStatOK;
  effect_ = host_->loadEffect(*binary_, 0, &status);
  if (!effect_) throw std::runtime_error("load or describe failed: " + statusName(status));
}

Session::~Session() {
  // The instance goes first, while the effect it was created from is still loaded.
  instance_.reset();
  if (effect_) effect_->unload();
}

Instance& Session::instance(const std::string& context) {
  // The first call fixes the context; later calls return the same instance whatever context they
  // pass.
  if (!instance_) {
    OfxStatus status = effect_->describeInContext(context);
    if (status != kOfxStatOK) throw std::runtime_error("describe in context failed: " + statusName(status));
    instance_ = effect_->createInstance(context, &status);
    if (!instance_) throw std::runtime_error("create instance failed: " + statusName(status));
  }
  return *instance_;
}

}  // namespace testhost
