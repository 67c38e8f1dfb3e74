#include <mutex>
#include <thread>
#include <vector>

#include "HostInternals.h"
#include "Suites.h"

namespace testhost {
namespace {

thread_local unsigned tThreadIndex = 0;
thread_local bool tSpawned = false;

void runThreads(OfxThreadFunctionV1* func, unsigned int count, void* arg) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (unsigned int index = 0; index < count; ++index) {
    threads.emplace_back([=] {
      tThreadIndex = index;
      tSpawned = true;
      func(index, count, arg);
    });
  }
  for (auto& thread : threads) thread.join();
}

OfxStatus multiThread(OfxThreadFunctionV1 func, unsigned int count, void* arg) {
  if (func == nullptr) return kOfxStatErrBadHandle;
  if (tSpawned) return kOfxStatErrExists;
  Host::active().internals().threadRequests.add(count);
  try {
    runThreads(func, count, arg);
    return kOfxStatOK;
  } catch (const std::system_error&) {
    return kOfxStatFailed;
  }
}

OfxStatus multiThreadNumCPUs(unsigned int* count) {
  if (count == nullptr) return kOfxStatErrBadHandle;
  *count = Host::active().cpuCount();
  return kOfxStatOK;
}

OfxStatus multiThreadIndex(unsigned int* index) {
  if (index == nullptr) return kOfxStatErrBadHandle;
  *index = tSpawned ? tThreadIndex : 0;
  return kOfxStatOK;
}

int multiThreadIsSpawnedThread() {
  return tSpawned ? 1 : 0;
}

std::recursive_mutex* mutexOf(OfxMutexHandle handle) {
  return reinterpret_cast<std::recursive_mutex*>(handle);
}

OfxStatus mutexCreate(OfxMutexHandle* handle, int lockCount) {
  if (handle == nullptr) return kOfxStatErrBadHandle;
  auto* mutex = new std::recursive_mutex;
  for (int i = 0; i < lockCount; ++i) mutex->lock();
  *handle = reinterpret_cast<OfxMutexHandle>(mutex);
  return kOfxStatOK;
}

OfxStatus mutexDestroy(const OfxMutexHandle handle) {
  if (handle == nullptr) return kOfxStatErrBadHandle;
  delete mutexOf(handle);
  return kOfxStatOK;
}

OfxStatus mutexLock(const OfxMutexHandle handle) {
  if (handle == nullptr) return kOfxStatErrBadHandle;
  mutexOf(handle)->lock();
  return kOfxStatOK;
}

OfxStatus mutexUnLock(const OfxMutexHandle handle) {
  if (handle == nullptr) return kOfxStatErrBadHandle;
  mutexOf(handle)->unlock();
  return kOfxStatOK;
}

OfxStatus mutexTryLock(const OfxMutexHandle handle) {
  if (handle == nullptr) return kOfxStatErrBadHandle;
  return mutexOf(handle)->try_lock() ? kOfxStatOK : kOfxStatFailed;
}

const OfxMultiThreadSuiteV1 kSuite = {
    multiThread, multiThreadNumCPUs, multiThreadIndex, multiThreadIsSpawnedThread, mutexCreate, mutexDestroy,
    mutexLock,   mutexUnLock,        mutexTryLock,
};

}  // namespace

const OfxMultiThreadSuiteV1& multiThreadSuite() {
  return kSuite;
}

}  // namespace testhost
