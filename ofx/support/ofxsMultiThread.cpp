/*
 * Runs a processor's work on the host's threads and brings a worker's exception back to the
 * caller. The call record lives on the caller's stack and reaches threadEntry through the suite's
 * void pointer; the suite call blocks until the workers finish, so the record outlives them. The
 * query functions fall back to one CPU or index 0 when the host refuses.
 */
#include "ofxsMultiThread.h"

#include <exception>
#include <mutex>

#include "ofxsCore.h"
#include "ofxsSuites.h"

namespace OFX {
namespace MultiThread {

namespace {
struct ThreadCall {
  Processor* processor;
  std::mutex failureMutex;
  std::exception_ptr failure;
};

void threadEntry(unsigned int threadIndex, unsigned int threadMax, void* arg) {
  auto* call = static_cast<ThreadCall*>(arg);
  try {
    call->processor->multiThreadFunction(threadIndex, threadMax);
  } catch (...) {
    // An exception must not unwind through the host's thread; hand it to the caller.
    std::lock_guard<std::mutex> lock(call->failureMutex);
    // Under the lock the first exception to arrive is kept and later ones are dropped.
    if (!call->failure) call->failure = std::current_exception();
  }
}
}  // namespace

Processor::~Processor() = default;

void Processor::multiThread(unsigned int nCPUs) {
  if (nCPUs == 0) nCPUs = getNumCPUs();
  if (nCPUs <= 1) {
    multiThreadFunction(0, 1);
    return;
  }
  ThreadCall call{this, {}, nullptr};
  const OfxStatus status = suites().multiThread->multiThread(&threadEntry, nCPUs, &call);
  // Tested before the status, so a worker's own exception wins over a general suite error.
  if (call.failure) std::rethrow_exception(call.failure);
  if (status != kOfxStatOK) throwSuiteStatusException(status);
}

unsigned int getNumCPUs() {
  unsigned int count = 1;
  if (suites().multiThread->multiThreadNumCPUs(&count) != kOfxStatOK || count == 0) return 1;
  return count;
}

unsigned int getThreadIndex() {
  unsigned int index = 0;
  return suites().multiThread->multiThreadIndex(&index) == kOfxStatOK ? index : 0;
}

bool isSpawnedThread() {
  return suites().multiThread->multiThreadIsSpawnedThread() != 0;
}

}  // namespace MultiThread
}  // namespace OFX
