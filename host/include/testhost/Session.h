// One plug-in bundle loaded into a host, described, with at most one instance: what a test or
// a tool needs to drive an effect. Load failures throw std::runtime_error with the reason.
#pragma once

#include <memory>
#include <string>

#include "testhost/Effect.h"
#include "testhost/Host.h"
#include "testhost/PluginBinary.h"

namespace testhost {

class Session {
 public:
  explicit Session(const std::string& bundlePath, HostOptions options = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  Host& host() { return *host_; }
  Effect& effect() { return *effect_; }
  // Described in the context and created on first use.
  Instance& instance(const std::string& context = kOfxImageEffectContextFilter);

 private:
  // Declared in the order they must live: the binary outlasts the host, the host the effect.
  std::unique_ptr<PluginBinary> binary_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<Effect> effect_;
  std::unique_ptr<Instance> instance_;
};

}  // namespace testhost
