// What the suite functions reach through the live host.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "MemoryTracker.h"
#include "WorkerPool.h"
#include "testhost/Host.h"

namespace testhost {

class OpenCLDevice;

// Appends from any thread, read back as a copy.
template <typename T>
class Recorder {
 public:
  void add(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(value));
  }
  std::vector<T> snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> entries_;
};

// The image property sets handed out by clipGetImage, until released.
class ImageRegistry {
 public:
  PropertySet& issue(const void* issuer, const std::set<std::string>* unknownNames);
  OfxStatus release(OfxPropertySetHandle image);
  int outstanding(const void* issuer) const;

 private:
  struct Issued {
    std::unique_ptr<PropertySet> props;
    const void* issuer;
  };
  mutable std::mutex mutex_;
  std::map<OfxPropertySetHandle, Issued> images_;
};

struct HostInternals {
  explicit HostInternals(HostOptions hostOptions);
  ~HostInternals();
  // OpenCL device `index`: its own context and in-order queue, opened on first use and shared by
  // every render of the host that names it; safe to call from several render threads.
  OpenCLDevice& openCL(unsigned index = 0);
  // Releases device `index`'s queue and context, as a host does, and opens new ones.
  void reopenOpenCL(unsigned index);

  HostOptions options;
  PropertySet hostProps;
  OfxHost ofxHost;
  std::atomic<unsigned> cpuCount;
  MemoryTracker memory;
  ImageRegistry images;
  Recorder<Message> messages;
  Recorder<unsigned> threadRequests;
  WorkerPool workers;  // runs the multithread suite's calls and the Output's pre-fill

 private:
  std::mutex openCLMutex_;
  std::map<unsigned, std::unique_ptr<OpenCLDevice>> openCL_;
};

}  // namespace testhost
