/*
 * Implements the OFX multi-thread suite on the host's WorkerPool and on standard recursive
 * mutexes. multiThread hands the plug-in's function to the pool and waits; the index queries read
 * the pool's per-thread job number. Mutex handles are the mutex pointers themselves, owned by the
 * plug-in from create to destroy.
 */
#include <mutex>
#include <system_error>

#include "HostInternals.h"
#include "Suites.h"
#include "WorkerPool.h"

namespace testhost {
namespace {

OfxStatus multiThread(OfxThreadFunctionV1 func, unsigned int count, void* arg) {
  if (func == nullptr) return kOfxStatErrBadHandle;
  // A job that started another would wait for a pool turn its own run still holds, so nested calls
  // are refused.
  if (WorkerPool::currentIndex()) return kOfxStatErrExists;
  HostInternals& host = Host::active().internals();
  host.threadRequests.add(count);
  try {
    // Returns after all calls have ended; a count of 0 succeeds without calling func.
    host.workers.run(count, [=](unsigned index) { func(index, count, arg); });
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

// Threads outside the pool get index 0, the same as the first job; multiThreadIsSpawnedThread
// tells them apart.
OfxStatus multiThreadIndex(unsigned int* index) {
  if (index == nullptr) return kOfxStatErrBadHandle;
  *index = WorkerPool::currentIndex().value_or(0);
  return kOfxStatOK;
}

int multiThreadIsSpawnedThread() {
  return WorkerPool::currentIndex() ? 1 : 0;
}

std::recursive_mutex* mutexOf(OfxMutexHandle handle) {
  return reinterpret_cast<std::recursive_mutex*>(handle);
}

OfxStatus mutexCreate(OfxMutexHandle* handle, int lockCount) {
  if (handle == nullptr) return kOfxStatErrBadHandle;
  auto* mutex = new std::recursive_mutex;
  // The creating thread owns these locks and must unlock as many times before another thread can
  // enter.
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
  // Succeeds too when the calling thread already holds the mutex, adding one more level to unlock.
  return mutexOf(handle)->try_lock() ? kOfxStatOK : kOfxStatFailed;
}

// Entries are positional and must follow the member order of the OFX struct.
const OfxMultiThreadSuiteV1 kSuite = {
    multiThread, multiThreadNumCPUs, multiThreadIndex, multiThreadIsSpawnedThread, mutexCreate, mutexDestroy,
    mutexLock,   mutexUnLock,        mutexTryLock,
};

}  // namespace

const OfxMultiThreadSuiteV1& multiThreadSuite() {
  return kSuite;
}

}  // namespace testhost
