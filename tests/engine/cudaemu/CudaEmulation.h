// The CUDA execution model on the CPU, enough to run the engine's kernel modules in the tests:
// the thread and block indices, shared memory per block, __syncthreads as a real barrier between
// the threads of a block, and a launch over the whole grid. Each thread of a block is an OS
// thread; the blocks of a grid run one after another, so that a block's shared memory (a static
// local of the kernel) is its own while it runs. Device memory is host memory (FakeCudaRuntime).
#pragma once

// The execution-space keywords mean nothing on the CPU. A kernel module includes this before the
// runtime's headers, which then leave them alone; a test that only reads the launch log may have
// the runtime's meaning already.
#ifndef __global__
#define __global__
#endif
#ifndef __device__
#define __device__
#endif
#ifndef __host__
#define __host__
#endif
#ifndef __shared__
#define __shared__ static
#endif

#include <cuda_runtime_api.h>
#include <vector_types.h>

#include <functional>
#include <vector>

extern thread_local uint3 threadIdx;
extern thread_local uint3 blockIdx;
extern thread_local dim3 blockDim;
extern thread_local dim3 gridDim;

// Waits until every thread of the calling thread's block has arrived.
void __syncthreads();

namespace cudaemu {

// Runs body once for every thread of every block, with the indices set; returns when all ran.
void runGrid(dim3 grid, dim3 block, const std::function<void()>& body);

// The configuration of every grid run since the log was last cleared, in launch order.
struct GridLaunch {
  dim3 grid;
  dim3 block;
};
std::vector<GridLaunch> launchLog();
void clearLaunchLog();

template <typename... Params>
class Launch {
 public:
  Launch(void (*kernel)(Params...), dim3 grid, dim3 block) : kernel_(kernel), grid_(grid), block_(block) {}
  // The kernel's arguments converted to its parameter types once, as a launch copies them.
  void operator()(Params... args) const {
    runGrid(grid_, block_, [&] { kernel_(args...); });
  }

 private:
  void (*kernel_)(Params...);
  dim3 grid_;
  dim3 block_;
};

// Stream order is program order here: a grid has finished when its launch returns.
template <typename... Params>
Launch<Params...> launch(void (*kernel)(Params...), dim3 grid, dim3 block, cudaStream_t) {
  return Launch<Params...>(kernel, grid, block);
}

}  // namespace cudaemu
