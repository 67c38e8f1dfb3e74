/*
 * Runs the host side of the plug-in API: it publishes the one live Host through a global pointer,
 * answers suite requests and keeps the images and OpenCL devices it hands out. A plug-in's
 * fetchSuite call arrives in a plain function with no Host argument, so it goes through
 * Host::active() to reach the options. loadEffect() passes the host struct over, runs load and
 * then describe, and returns an effect only if both succeed. The image table and the device table
 * are each guarded by a mutex.
 */
#include "testhost/Host.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "HostInternals.h"
#include "OpenCLDevice.h"
#include "StandardProperties.h"
#include "Status.h"
#include "Suites.h"
#include "testhost/Effect.h"
#include "testhost/PluginBinary.h"

namespace testhost {
namespace {

Host* gActiveHost = nullptr;

const void* fetchSuiteFromActiveHost(OfxPropertySetHandle, const char* name, int version) {
  return name != nullptr ? Host::active().fetchSuite(name, version) : nullptr;
}

unsigned machineThreads() {
  // hardware_concurrency() may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

PropertySet& ImageRegistry::issue(const void* issuer, const std::set<std::string>* unknownNames) {
  auto props = std::make_unique<PropertySet>(unknownNames);
  // The set lives on the heap, so this reference and the handle stay valid when the pointer moves
  // into the table, until release() erases the entry.
  PropertySet& issued = *props;
  std::lock_guard<std::mutex> lock(mutex_);
  images_[issued.handle()] = Issued{std::move(props), issuer};
  return issued;
}

OfxStatus ImageRegistry::release(OfxPropertySetHandle image) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The handle is only compared as a key, not followed, so one released twice or never issued
  // yields kOfxStatErrBadHandle.
  return images_.erase(image) == 1 ? kOfxStatOK : kOfxStatErrBadHandle;
}

int ImageRegistry::outstanding(const void* issuer) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int count = 0;
  for (const auto& entry : images_) count += entry.second.issuer == issuer ? 1 : 0;
  return count;
}

// ofxHost takes the handle of hostProps, which in turn points into options, so the class must
// declare these three in that order.
HostInternals::HostInternals(HostOptions hostOptions)
    : options(std::move(hostOptions)),
      hostProps(&options.missingProperties),
      ofxHost{hostProps.handle(), fetchSuiteFromActiveHost},
      cpuCount(options.cpuCount != 0 ? options.cpuCount : machineThreads()) {
  addHostProperties(hostProps);
}

HostInternals::~HostInternals() = default;

OpenCLDevice& HostInternals::openCL(unsigned index) {
  std::lock_guard<std::mutex> lock(openCLMutex_);
  // A new index gets an empty slot. If opening the device throws, the slot stays empty and the
  // next call tries again.
  std::unique_ptr<OpenCLDevice>& device = openCL_[index];
  if (!device) device = std::make_unique<OpenCLDevice>();
  return *device;
}

void HostInternals::reopenOpenCL(unsigned index) {
  std::lock_guard<std::mutex> lock(openCLMutex_);
  std::unique_ptr<OpenCLDevice>& device = openCL_[index];
  // The old device goes before the new one opens, which is what lets the new queue receive the old
  // handle value.
  device.reset();
  device = std::make_unique<OpenCLDevice>();
}

Host::Host(HostOptions options) {
  if (gActiveHost != nullptr) throw std::logic_error("only one testhost::Host may exist at a time");
  internals_ = std::make_unique<HostInternals>(std::move(options));
  // Set last: if building the internals throws, ~Host does not run and could not clear the
  // pointer.
  gActiveHost = this;
}

Host::~Host() {
  // Runs before internals_ is destroyed, so active() already throws during that teardown.
  gActiveHost = nullptr;
}

Host& Host::active() {
  if (gActiveHost == nullptr) throw std::logic_error("no testhost::Host is alive");
  return *gActiveHost;
}

void* Host::openCLQueue(unsigned index) {
  return internals_->openCL(index).queue();
}

void Host::reopenOpenCLQueue(unsigned index) {
  internals_->reopenOpenCL(index);
}

PropertySet& Host::properties() {
  return internals_->hostProps;
}
OfxHost* Host::ofxHost() {
  return &internals_->ofxHost;
}

const void* Host::fetchSuite(const std::string& name, int version) const {
  if (version != 1 || internals_->options.missingSuites.count(name) != 0) return nullptr;
  if (name == kOfxPropertySuite) return &propertySuite();
  if (name == kOfxImageEffectSuite) return &imageEffectSuite();
  if (name == kOfxParameterSuite) return &parameterSuite();
  if (name == kOfxMemorySuite) return &memorySuite();
  if (name == kOfxMultiThreadSuite) return &multiThreadSuite();
  if (name == kOfxMessageSuite) return &messageSuite();
  return nullptr;
}

std::unique_ptr<Effect> Host::loadEffect(const PluginBinary& binary, int index, OfxStatus* status) {
  OfxPlugin& plugin = binary.plugin(index);
  // Comes before the load action, so the plug-in already has a host to fetch suites from while it
  // handles that action.
  plugin.setHost(ofxHost());
  OfxStatus loaded = plugin.mainEntry(kOfxActionLoad, nullptr, nullptr, nullptr);
  if (status != nullptr) *status = loaded;
  if (!succeeded(loaded)) return nullptr;
  std::unique_ptr<Effect> effect(new Effect(*this, plugin, binary.bundlePath()));
  OfxStatus described = effect->describe();
  if (status != nullptr) *status = described;
  // A failed describe() has already sent the unload action, so dropping the effect here does not
  // repeat it.
  return succeeded(described) ? std::move(effect) : nullptr;
}

unsigned Host::cpuCount() const {
  return internals_->cpuCount;
}
void Host::setCpuCount(unsigned count) {
  internals_->cpuCount = count;
}
std::vector<unsigned> Host::threadRequests() const {
  return internals_->threadRequests.snapshot();
}
MemoryStats Host::imageMemoryStats() const {
  return internals_->memory.imageStats();
}
MemoryStats Host::memoryStats() const {
  return internals_->memory.plainStats();
}
std::vector<Message> Host::messages() const {
  return internals_->messages.snapshot();
}
const std::set<std::string>* Host::unknownProperties() const {
  return &internals_->options.missingProperties;
}

}  // namespace testhost
