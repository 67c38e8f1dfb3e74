// What every kernel module shares: the launch on the host's stream, the grid of the row kernels,
// and the rule that a launch runs only when all the device buffers it needs exist.
//
// Under nvcc a launch is the tool chain's launch syntax with no dynamic shared memory. The tests
// compile the same modules with the host compiler over an emulation of the CUDA execution model
// (EMULSIA_CUDA_EMULATION), so that the kernels' own arithmetic runs without a device.
#pragma once

#include <initializer_list>

#if defined(EMULSIA_CUDA_EMULATION)
#include "CudaEmulation.h"
#define CUDA_LAUNCH(kernel, grid, block, stream) cudaemu::launch(kernel, grid, block, stream)
#else
#include <cuda_runtime.h>
#define CUDA_LAUNCH(kernel, grid, block, stream) kernel<<<grid, block, 0, stream>>>
#endif

#include "CudaMemory.h"
#include "DeviceFailures.h"
#include "PlanarPixel.h"

// Row kernels cover the image with one thread per pixel, in blocks of 64 along a row.
constexpr unsigned kRowBlockWidth = 64;

inline dim3 rowBlock() {
  return dim3(kRowBlockWidth, 1, 1);
}

inline dim3 rowGrid(int width, int height) {
  return dim3((static_cast<unsigned>(width) + kRowBlockWidth - 1) / kRowBlockWidth,
              static_cast<unsigned>(height), 1);
}

// Offset y x width + x of the calling thread's pixel, or -1 for a thread outside the image.
__device__ inline int pixelOffset(int width, int height) {
  const int x = static_cast<int>(blockIdx.x * blockDim.x + threadIdx.x);
  const int y = static_cast<int>(blockIdx.y * blockDim.y + threadIdx.y);
  return (x < width && y < height) ? y * width + x : -1;
}

inline float* cudaPlane(const PlanarPixel& buffer, int c) {
  return static_cast<float*>(buffer.plane[c]);
}

// A kernel runs only when every device buffer it reads or writes unconditionally exists. A
// missing one was logged when its allocation failed; its target keeps its contents, and the
// skipped launch is noted so that the render is not reported as good.
inline bool buffersPresent(std::initializer_list<const void*> buffers) {
  for (const void* buffer : buffers) {
    if (!buffer) {
      noteDeviceFailure();
      return false;
    }
  }
  return true;
}

// Runs launchPlane(c) for c = R, G, B, each launch followed by the kernel check under the
// kernel's name; a plane for which one of the buffers has no device memory is skipped.
template <typename LaunchPlane>
void launchPerPlane(const char* kernelName, std::initializer_list<const PlanarPixel*> buffers,
                    LaunchPlane&& launchPlane) {
  for (int c = 0; c < 3; ++c) {
    bool present = true;
    for (const PlanarPixel* buffer : buffers) present = present && buffer->plane[c] != nullptr;
    if (!present) {
      noteDeviceFailure();
      continue;
    }
    launchPlane(c);
    checkKernelRun(kernelName);
  }
}
