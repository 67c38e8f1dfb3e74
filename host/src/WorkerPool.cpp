#include "WorkerPool.h"

namespace testhost {
namespace {

// One more than the job index of a pool thread while it runs a job; 0 on every other thread.
thread_local unsigned tJobNumber = 0;

}  // namespace

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::optional<unsigned> WorkerPool::currentIndex() {
  if (tJobNumber == 0) return std::nullopt;
  return tJobNumber - 1;
}

void WorkerPool::run(unsigned count, const std::function<void(unsigned)>& job) {
  if (count == 0) return;
  std::lock_guard<std::mutex> turn(runMutex_);
  growTo(count);
  std::unique_lock<std::mutex> lock(mutex_);
  job_ = &job;
  jobCount_ = count;
  running_ = count;
  ++generation_;
  wake_.notify_all();
  finished_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
}

void WorkerPool::growTo(unsigned count) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (threads_.size() < count) {
    const auto index = static_cast<unsigned>(threads_.size());
    // A thread joins at the current job generation, so it takes part in the job about to start.
    threads_.emplace_back([this, index, joined = generation_] { serve(index, joined); });
  }
}

// Each thread waits for a job newer than the last it saw; threads beyond the job's count skip it.
void WorkerPool::serve(unsigned threadIndex, uint64_t seen) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    if (threadIndex >= jobCount_) continue;
    const std::function<void(unsigned)>& job = *job_;
    lock.unlock();
    tJobNumber = threadIndex + 1;
    job(threadIndex);
    tJobNumber = 0;
    lock.lock();
    if (--running_ == 0) finished_.notify_all();
  }
}

}  // namespace testhost
