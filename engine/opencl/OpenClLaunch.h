// The launch conventions every OpenCL launch function follows: kernels from the
// cache, arguments in the kernel's parameter order, two-dimensional ranges without offset, wait
// list or event, and the argument settings and enqueue of one launch as one critical section of
// the cached kernel object.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <type_traits>

#include "KernelCache.h"

// Global sizes rounded up to multiples of the local sizes.
struct LaunchGeometry {
  size_t global[2];
  size_t local[2];
};

// A row kernel: work-groups of 64 x 1 along the rows.
LaunchGeometry rowGeometry(int width, int height);
// A tiled kernel (imfilter, lanczos): work-groups of 16 x 16.
LaunchGeometry tileGeometry(int width, int height);

// Whether every buffer that a launch reads or writes unconditionally exists. A null one, whose
// creation failed and was logged, skips the launch: the skip is noted for the
// render's status and the target keeps its contents.
bool buffersPresent(std::initializer_list<cl_mem> buffers);

// A kernel of the cache, fetched through getKernel for one launch function call.
class OpenClKernel {
 public:
  OpenClKernel(cl_command_queue queue, const char* source, const char* name);

  // Sets the arguments in order (buffers as their handle, scalars and records by value) and
  // enqueues the range, both under the kernel's launch lock; nothing waits. Without a kernel, whose
  // build failed and was logged, nothing is enqueued and the skip is noted.
  template <typename... Args>
  void launch(const LaunchGeometry& geometry, const Args&... args) const {
    static_assert((std::is_trivially_copyable_v<Args> && ...), "kernel arguments are plain values");
    if (geometry.global[0] == 0 || geometry.global[1] == 0) return;
    if (kernel_.kernel == nullptr) {
      skipped();
      return;
    }
    const std::lock_guard<std::mutex> lock(*kernel_.launchLock);
    cl_uint index = 0;
    cl_int refused = CL_SUCCESS;
    ((refused |= clSetKernelArg(kernel_.kernel, index++, sizeof(Args), &args)), ...);
    enqueue(geometry, refused);
  }

 private:
  void enqueue(const LaunchGeometry& geometry, cl_int refusedArgument) const;
  static void skipped();

  cl_command_queue queue_;
  KernelForLaunch kernel_;
};

// Plane c of a view of OpenCL buffers.
template <typename View>
cl_mem planeOf(const View& view, int c) {
  return static_cast<cl_mem>(view.plane[c]);
}

// A row kernel of the arguments (plane c of out, plane c of in, width, height, value(c)) once per
// plane, R, G, B, over out's size; a plane whose buffer is missing skips its launch.
template <typename View, typename PerPlane>
void launchPerPlane(const OpenClKernel& kernel, const View& out, const View& in, PerPlane value) {
  const LaunchGeometry geometry = rowGeometry(out.width, out.height);
  for (int c = 0; c < 3; ++c) {
    const cl_mem written = planeOf(out, c);
    const cl_mem read = planeOf(in, c);
    if (!buffersPresent({written, read})) continue;
    kernel.launch(geometry, written, read, out.width, out.height, value(c));
  }
}
