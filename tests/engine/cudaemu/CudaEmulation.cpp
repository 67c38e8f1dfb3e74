#include "CudaEmulation.h"

#include <barrier>
#include <latch>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>

thread_local uint3 threadIdx;
thread_local uint3 blockIdx;
thread_local dim3 blockDim;
thread_local dim3 gridDim;

namespace {

thread_local std::barrier<>* blockBarrier = nullptr;

uint3 coordinatesOf(unsigned index, const dim3& extent) {
  return {index % extent.x, index / extent.x % extent.y, index / (extent.x * extent.y)};
}

// One grid: every thread of a block runs the body for each block in turn.
struct Grid {
  dim3 grid;
  dim3 block;
  const std::function<void()>* body;
  std::barrier<>* barrier;
  std::latch* finished;
};

void runThread(unsigned t, const Grid& g) {
  threadIdx = coordinatesOf(t, g.block);
  blockDim = g.block;
  gridDim = g.grid;
  blockBarrier = g.barrier;
  const unsigned blocks = g.grid.x * g.grid.y * g.grid.z;
  for (unsigned b = 0; b < blocks; ++b) {
    blockIdx = coordinatesOf(b, g.grid);
    (*g.body)();
    // No thread starts the next block while another still uses this one's shared memory.
    g.barrier->arrive_and_wait();
  }
}

// The threads of a block, kept from grid to grid: thread t of every block is the same OS thread,
// woken for each grid that has a thread t.
class ThreadPool {
 public:
  ~ThreadPool() {
    stopping_ = true;
    for (auto& w : workers_) w->start.release();
  }

  void run(const Grid& grid, unsigned threads) {
    while (workers_.size() < threads) addWorker(static_cast<unsigned>(workers_.size()));
    grid_ = &grid;
    for (unsigned t = 0; t < threads; ++t) workers_[t]->start.release();
    grid.finished->wait();
  }

 private:
  struct Worker {
    std::binary_semaphore start{0};
    std::jthread thread;
  };

  void addWorker(unsigned t) {
    auto worker = std::make_unique<Worker>();
    Worker& w = *worker;
    w.thread = std::jthread([this, &w, t] {
      for (;;) {
        w.start.acquire();
        if (stopping_) return;
        runThread(t, *grid_);
        grid_->finished->count_down();
      }
    });
    workers_.push_back(std::move(worker));
  }

  std::vector<std::unique_ptr<Worker>> workers_;
  const Grid* grid_ = nullptr;
  bool stopping_ = false;
};

// Kernels keep their shared memory in statics: one grid at a time in the whole process.
std::mutex gridMutex;
std::vector<cudaemu::GridLaunch> launched;

ThreadPool& pool() {
  static ThreadPool threads;
  return threads;
}

}  // namespace

void __syncthreads() {
  blockBarrier->arrive_and_wait();
}

namespace cudaemu {

void runGrid(dim3 grid, dim3 block, const std::function<void()>& body) {
  const std::lock_guard<std::mutex> lock(gridMutex);
  launched.push_back({grid, block});
  const unsigned threads = block.x * block.y * block.z;
  if (threads == 0 || grid.x * grid.y * grid.z == 0) return;
  std::barrier<> barrier(static_cast<std::ptrdiff_t>(threads));
  std::latch finished(static_cast<std::ptrdiff_t>(threads));
  pool().run(Grid{grid, block, &body, &barrier, &finished}, threads);
}

std::vector<GridLaunch> launchLog() {
  const std::lock_guard<std::mutex> lock(gridMutex);
  return launched;
}

void clearLaunchLog() {
  const std::lock_guard<std::mutex> lock(gridMutex);
  launched.clear();
}

}  // namespace cudaemu
