/*
 * Takes one plug-in through its describe, describe-in-context and unload actions and hands out
 * instances. describe() fills the base descriptor; each context then gets its own node, seeded
 * with a copy of that descriptor, and an instance is built from the node of its context.
 * describe() therefore has to run before describeInContext() or createInstance(), or the copy
 * lacks what the plug-in declares there.
 */
#include "testhost/Effect.h"

#include <stdexcept>

#include "StandardProperties.h"
#include "Status.h"
#include "testhost/Host.h"

namespace testhost {

Effect::Effect(Host& host, OfxPlugin& plugin, const std::string& bundlePath)
    : host_(host), plugin_(plugin), descriptor_(std::make_unique<EffectNode>(host.unknownProperties())) {
  addEffectDescriptorProperties(descriptor_->props(), bundlePath);
}

Effect::~Effect() {
  unload();
}

OfxStatus Effect::describe() {
  OfxStatus status = plugin_.mainEntry(kOfxActionDescribe, descriptor_->handle(), nullptr, nullptr);
  if (!succeeded(status)) unload();
  return status;
}

OfxStatus Effect::describeInContext(const std::string& context) {
  auto known = contextStatus_.find(context);
  // Failures are remembered too: a context the plug-in refused is not offered again and answers
  // with the same status.
  if (known != contextStatus_.end()) return known->second;
  auto node = std::make_unique<EffectNode>(host_.unknownProperties());
  node->copyDescription(*descriptor_);
  PropertySet inArgs(host_.unknownProperties());
  inArgs.setString(kOfxImageEffectPropContext, context);
  OfxStatus status =
      plugin_.mainEntry(kOfxImageEffectActionDescribeInContext, node->handle(), inArgs.handle(), nullptr);
  contextStatus_[context] = status;
  if (succeeded(status)) contexts_[context] = std::move(node);
  return status;
}

const EffectNode& Effect::contextDescriptor(const std::string& context) const {
  auto it = contexts_.find(context);
  if (it == contexts_.end()) throw std::out_of_range("context " + context + " is not described");
  return *it->second;
}

std::unique_ptr<Instance> Effect::createInstance(const std::string& context, OfxStatus* status) {
  OfxStatus described = describeInContext(context);
  if (status != nullptr) *status = described;
  if (!succeeded(described)) return nullptr;
  // at() finds the node here, because a succeeding status, fresh or remembered, means it was
  // stored.
  std::unique_ptr<Instance> instance(new Instance(host_, plugin_, *contexts_.at(context), context));
  OfxStatus created = instance->create();
  if (status != nullptr) *status = created;
  return succeeded(created) ? std::move(instance) : nullptr;
}

OfxStatus Effect::unload() {
  if (!loaded_) return kOfxStatOK;
  // Cleared before the call, so the destructor sends no second unload after a failed describe().
  loaded_ = false;
  return plugin_.mainEntry(kOfxActionUnload, nullptr, nullptr, nullptr);
}

}  // namespace testhost
