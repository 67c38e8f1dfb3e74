#include "KernelCache.h"

#include <vector>

#include "DeviceFailures.h"
#include "ofxsCore.h"

// Made when the library is loaded; the map, defined after the mutex, goes first at unload. Its
// kernels and programs are not released then.
std::mutex kernelCacheMutex;
std::map<std::pair<uintptr_t, std::string>, CachedKernel> kernelCache;

namespace {

constexpr size_t kBuildLogBytes = 32768;

// Launch locks of dropped entries: a lock must outlive any launch that might still hold it.
std::vector<std::unique_ptr<std::mutex>> retiredLaunchLocks;

bool contextOf(cl_command_queue queue, cl_context& context) {
  const cl_int error = clGetCommandQueueInfo(queue, CL_QUEUE_CONTEXT, sizeof context, &context, nullptr);
  if (error == CL_SUCCESS) return true;
  OFX::Log::print("Couldn't get opencl queue context! error = %d", error);
  noteDeviceFailure();
  return false;
}

// The entry's queue handle now names a queue of another context: the host released the queue it
// was built for (a handle is reused only after its release), so no render can still launch it.
void drop(std::map<std::pair<uintptr_t, std::string>, CachedKernel>::iterator entry) {
  CachedKernel& cached = entry->second;
  clReleaseKernel(cached.kernel);
  clReleaseProgram(cached.program);
  clReleaseContext(cached.context);
  retiredLaunchLocks.push_back(std::move(cached.launchLock));
  kernelCache.erase(entry);
}

// Steps 3 to 7 of getKernel for a queue of `context`; the cache mutex is held.
KernelForLaunch build(uintptr_t handle, cl_context context, const char* source, const char* name) {
  cl_int error = CL_SUCCESS;
  cl_program program = clCreateProgramWithSource(context, 1, &source, nullptr, &error);
  if (error != CL_SUCCESS || program == nullptr) {
    OFX::Log::print("Couldn't create OpenCl program! error = %d", error);
    noteDeviceFailure();
    return {nullptr, nullptr};
  }
  error = clBuildProgram(program, 0, nullptr, "-Werror", nullptr, nullptr);
  if (error != CL_SUCCESS) {
    OFX::Log::print("Couldn't build OpenCl program! error = %d", error);
    OFX::Log::print("%s", fetchBuildLog(program, context).c_str());
    noteDeviceFailure();
    clReleaseProgram(program);
    return {nullptr, nullptr};
  }
  cl_kernel kernel = clCreateKernel(program, name, &error);
  if (error != CL_SUCCESS || kernel == nullptr) {
    OFX::Log::print("Couldn't create OpenCl kernel! error = %d", error);
    noteDeviceFailure();
    clReleaseProgram(program);
    return {nullptr, nullptr};
  }
  clRetainContext(context);
  CachedKernel& cached = kernelCache[{handle, name}];
  cached.kernel = kernel;
  cached.program = program;
  cached.context = context;
  cached.launchLock = std::make_unique<std::mutex>();
  return {kernel, cached.launchLock.get()};
}

KernelForLaunch lookUpOrBuild(uintptr_t handle, cl_command_queue queue, const char* source,
                              const char* name) {
  const std::lock_guard<std::mutex> lock(kernelCacheMutex);
  cl_context context = nullptr;
  if (!contextOf(queue, context)) return {nullptr, nullptr};
  auto entry = kernelCache.find({handle, name});
  if (entry != kernelCache.end()) {
    if (entry->second.context == context) return {entry->second.kernel, entry->second.launchLock.get()};
    drop(entry);
  }
  return build(handle, context, source, name);
}

}  // namespace

KernelForLaunch getKernelForLaunch(cl_command_queue queue, const char* source, const char* name) {
  return lookUpOrBuild(reinterpret_cast<uintptr_t>(queue), queue, source, name);
}

cl_kernel getKernel(cl_command_queue queue, const char* source, const char* name) {
  return getKernelForLaunch(queue, source, name).kernel;
}

std::string fetchBuildLog(cl_program program, cl_context context) {
  size_t size = 0;
  if (clGetContextInfo(context, CL_CONTEXT_DEVICES, 0, nullptr, &size) != CL_SUCCESS)
    return "Failure calling 'clGetContextInfo'.";
  std::vector<cl_device_id> devices(size / sizeof(cl_device_id));
  if (devices.empty() ||
      clGetContextInfo(context, CL_CONTEXT_DEVICES, size, devices.data(), nullptr) != CL_SUCCESS)
    return "Failure calling 'clGetContextInfo'.";
  std::vector<char> log(kBuildLogBytes, '\0');
  cl_build_status status = CL_BUILD_NONE;
  if (clGetProgramBuildInfo(program, devices[0], CL_PROGRAM_BUILD_STATUS, sizeof status, &status, nullptr) !=
      CL_SUCCESS)
    return "Failed to get build status.";
  if (clGetProgramBuildInfo(program, devices[0], CL_PROGRAM_BUILD_LOG, log.size(), log.data(), nullptr) !=
      CL_SUCCESS)
    return "Failed to get build log.";
  log.back() = '\0';
  return std::string(log.data());
}

namespace opencl_testing {
KernelForLaunch getKernelUnderHandle(const void* handle, cl_command_queue queue, const char* source,
                                     const char* name) {
  return lookUpOrBuild(reinterpret_cast<uintptr_t>(handle), queue, source, name);
}
}  // namespace opencl_testing
