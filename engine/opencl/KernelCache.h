// The process-wide cache of built OpenCL kernels: one kernel per command queue and
// kernel name, built on first request from the program source with exactly "-Werror".
//
// A queue is known by its handle, which the host may release and later hand out again for a new
// queue. Each entry therefore keeps (retained) the context its kernel was built in, and every
// look-up checks that the queue still belongs to that context: a handle now standing for a queue
// of another context gets its stale entry dropped and the kernel built afresh, while a new queue of
// the same context keeps using the kernel, which is valid on every queue of its context. Holding
// the context also keeps its handle from being reused while the entry exists.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "OpenCl.h"

struct CachedKernel {
  cl_kernel kernel = nullptr;
  cl_program program = nullptr;
  cl_context context = nullptr;  // retained while the entry exists
  // Argument setting and enqueue of this kernel object form one critical section: OpenCL forbids
  // setting one kernel's arguments from two threads at once, and a launch's arguments must stay in
  // place until its enqueue. A lock per kernel keeps renders of other kernels and queues apart.
  std::unique_ptr<std::mutex> launchLock;
};

// Held by getKernel for the whole look-up-or-build.
extern std::mutex kernelCacheMutex;
// Keyed by (queue handle value, kernel name); grows by successful builds.
extern std::map<std::pair<uintptr_t, std::string>, CachedKernel> kernelCache;

// The kernel `name` built from `source` for the queue's context, shared through the cache; null on
// failure (logged, and noted for the render's status). A failed build is not cached.
cl_kernel getKernel(cl_command_queue queue, const char* source, const char* name);

// The build log of the context's first device, or the words of the query that failed.
std::string fetchBuildLog(cl_program program, cl_context context);

// What a launch needs: the kernel of getKernel and its launch lock (null with the kernel).
struct KernelForLaunch {
  cl_kernel kernel;
  std::mutex* launchLock;
};
KernelForLaunch getKernelForLaunch(cl_command_queue queue, const char* source, const char* name);

namespace opencl_testing {
// getKernel with the cache seeing `queue` under the handle value `handle`: lets a test stand for a
// host that released a queue and received its handle again for a queue of another context.
KernelForLaunch getKernelUnderHandle(const void* handle, cl_command_queue queue, const char* source,
                                     const char* name);
}  // namespace opencl_testing
