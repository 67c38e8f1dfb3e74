// The effect under test in the test host: one loaded binary, and a host with the effect and an
// instance for each set of host options (a case that makes the host lack something gets a host
// of its own). Runs a case's render and keeps what the checks need.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "FuzzCase.h"
#include "testhost/Effect.h"
#include "testhost/Host.h"
#include "testhost/PluginBinary.h"

namespace fuzz {

struct Outcome {
  std::string step;  // the action whose status this is: "load", "describe", "create" or "render"
  OfxStatus status = kOfxStatOK;
  testhost::Image source;
  testhost::Image output;  // as the render left it
  bool sourceUnchanged = true;
  bool rowPaddingIntact = true;
  int outstandingImages = 0;
  testhost::MemoryStats imageMemory;
  testhost::MemoryStats plainMemory;
};

// The bit pattern the Output holds before a render: a NaN no arithmetic produces.
float untouchedValue();
bool untouched(float value);

class Rig {
 public:
  explicit Rig(const std::string& bundlePath);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // The filter context's amounts and choices, as the effect describes them.
  ParamSpace paramSpace();
  Outcome run(const FuzzCase& c);
  long renders() const { return renders_; }

 private:
  struct Stack;
  std::unique_ptr<Stack> makeStack(const testhost::HostOptions& options);

  std::unique_ptr<testhost::PluginBinary> binary_;
  std::unique_ptr<Stack> standard_;
  long renders_ = 0;
};

}  // namespace fuzz
