// The host's worker threads. A real host keeps a pool rather than starting threads for every
// call; so does this one, so that what a plug-in's render costs is the plug-in's own work.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testhost {

class WorkerPool {
 public:
  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // Runs job(i) for every i < count, each on its own pool thread, and returns when all have
  // returned. Calls from different threads take their turns. Throws std::system_error when the
  // pool cannot grow to count threads.
  void run(unsigned count, const std::function<void(unsigned)>& job);

  // The index of the job the calling thread runs; empty outside the pool's threads.
  static std::optional<unsigned> currentIndex();

 private:
  void growTo(unsigned count);
  void serve(unsigned threadIndex, uint64_t seen);

  std::mutex runMutex_;  // one job at a time
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> threads_;
  const std::function<void(unsigned)>* job_ = nullptr;
  unsigned jobCount_ = 0;
  unsigned running_ = 0;
  uint64_t generation_ = 0;
  bool stopping_ = false;
};

}  // namespace testhost
