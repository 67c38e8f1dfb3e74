// The OFX host as the plug-in sees it: the host property set, the suites it
// fetches and the bookkeeping tests inspect afterwards (image memory, threads,
// messages). Only one Host may exist at a time, because the suite functions
// without a handle (threads, memory, messages) reach the live host directly.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ofxCore.h"
#include "testhost/PropertySet.h"

namespace testhost {

class Effect;
class PluginBinary;
struct HostInternals;

struct HostOptions {
  unsigned cpuCount = 0;  // 0: the machine's hardware threads
  // Names the host does not know: any property set answers kOfxStatErrUnknown.
  std::set<std::string> missingProperties;
  // Suites fetchSuite answers with NULL.
  std::set<std::string> missingSuites;
};

struct MemoryStats {
  int liveBlocks = 0;    // allocated and not yet freed
  int lockedBlocks = 0;  // image memory only: blocks with a lock still held
  int allocations = 0;   // since the host was created
};

struct Message {
  std::string type;
  std::string id;
  std::string text;
};

class Host {
 public:
  explicit Host(HostOptions options = {});
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host();

  // The live host; throws std::logic_error when there is none.
  static Host& active();

  PropertySet& properties();
  OfxHost* ofxHost();
  const void* fetchSuite(const std::string& name, int version) const;

  // setHost, kOfxActionLoad and kOfxActionDescribe. Null when one of the
  // actions failed (its status in *status); the binary must outlive the effect.
  std::unique_ptr<Effect> loadEffect(const PluginBinary& binary, int index = 0, OfxStatus* status = nullptr);

  unsigned cpuCount() const;
  void setCpuCount(unsigned count);
  // The thread count of every multiThread call, in call order.
  std::vector<unsigned> threadRequests() const;
  MemoryStats imageMemoryStats() const;
  MemoryStats memoryStats() const;
  std::vector<Message> messages() const;

  // The cl_command_queue of the host's OpenCL queue `index` (opened on first use), and its release
  // and replacement by a new queue in a new context, whose handle value may be the old one's.
  void* openCLQueue(unsigned index = 0);
  void reopenOpenCLQueue(unsigned index = 0);

  const std::set<std::string>* unknownProperties() const;
  HostInternals& internals() { return *internals_; }

 private:
  std::unique_ptr<HostInternals> internals_;
};

// "kOfxStatErrValue" and the like, for readable test failures and tool output.
std::string statusName(OfxStatus status);

}  // namespace testhost
