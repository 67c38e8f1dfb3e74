#include "Triad.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kElements = size_t{64} << 20;  // 256 MiB an array
constexpr int kPasses = 4;
constexpr double kBytesPerElement = 3 * sizeof(float);

// All threads start together once each has touched its own slice (so its pages are its own);
// a pass lasts until the slowest thread has finished.
class TriadRun {
 public:
  explicit TriadRun(unsigned threads)
      : threads_(threads),
        a_(new float[kElements]),
        b_(new float[kElements]),
        c_(new float[kElements]),
        ends_(kPasses, std::vector<Clock::time_point>(threads)) {}

  double bestGBps() {
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads_; ++t) workers.emplace_back([this, t] { work(t); });
    for (std::thread& worker : workers) worker.join();
    double best = 0.0;
    for (int pass = 0; pass < kPasses; ++pass) {
      const Clock::time_point end = *std::max_element(ends_[pass].begin(), ends_[pass].end());
      const double seconds = std::chrono::duration<double>(end - starts_[pass]).count();
      best = std::max(best, kBytesPerElement * static_cast<double>(kElements) / seconds / 1e9);
    }
    return best;
  }

 private:
  void work(unsigned t) {
    const size_t first = kElements * t / threads_;
    const size_t end = kElements * (t + 1) / threads_;
    std::fill(a_.get() + first, a_.get() + end, 0.0f);
    std::fill(b_.get() + first, b_.get() + end, 1.0f);
    std::fill(c_.get() + first, c_.get() + end, 2.0f);
    for (int pass = 0; pass < kPasses; ++pass) {
      arriveAndWait(pass);
      float* a = a_.get();
      const float* b = b_.get();
      const float* c = c_.get();
      for (size_t i = first; i < end; ++i) a[i] = b[i] + 3.0f * c[i];
      ends_[pass][t] = Clock::now();
    }
  }

  // The last thread to arrive stamps the pass's start and releases the others.
  void arriveAndWait(int pass) {
    if (arrived_[pass].fetch_add(1) + 1 == threads_) {
      starts_[pass] = Clock::now();
      released_[pass].store(true);
    }
    while (!released_[pass].load()) std::this_thread::yield();
  }

  const unsigned threads_;
  std::unique_ptr<float[]> a_, b_, c_;
  std::vector<std::vector<Clock::time_point>> ends_;  // per pass, per thread
  std::atomic<unsigned> arrived_[kPasses] = {};
  std::atomic<bool> released_[kPasses] = {};
  Clock::time_point starts_[kPasses];
};

}  // namespace

double measureTriadGBps(unsigned threads) {
  return TriadRun(std::max(1u, threads)).bestGBps();
}
