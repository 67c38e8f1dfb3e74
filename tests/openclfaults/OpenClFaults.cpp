#include "OpenClFaults.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>

#define CL_TARGET_OPENCL_VERSION 120
#include <CL/cl.h>

namespace openclfaults {

const char* const kInjectedBuildError = "injected build failure";

namespace {

struct State {
  std::mutex mutex;
  int builds = 0;
  std::vector<std::string> kernels;
  std::string breakMarker;
  int breaksLeft = 0;
  size_t refusedBytes = 0;
  int refusalsLeft = 0;
  int refused = 0;
};

State& state() {
  static State s;
  return s;
}

// The ICD loader's own entry point of that name, past this executable's definition.
template <typename Fn>
Fn next(const char* name) {
  void* fn = dlsym(RTLD_NEXT, name);
  if (fn == nullptr) throw std::runtime_error(std::string("no OpenCL entry point ") + name);
  return reinterpret_cast<Fn>(fn);
}

}  // namespace

void reset() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.builds = 0;
  s.kernels.clear();
  s.breaksLeft = 0;
  s.refusalsLeft = 0;
  s.refused = 0;
}

int programBuilds() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().builds;
}

std::vector<std::string> kernelsCreated() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().kernels;
}

void breakBuildOfSourceWith(const std::string& marker, int times) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().breakMarker = marker;
  state().breaksLeft = times;
}

void refuseBuffersOf(size_t bytes, int times) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().refusedBytes = bytes;
  state().refusalsLeft = times;
}

int buffersRefused() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().refused;
}

}  // namespace openclfaults

using openclfaults::state;

// Visible from the executable even in a build that hides symbols by default, so that a loaded
// bundle binds to these definitions.
#define SEAM_ENTRY __attribute__((visibility("default"))) CL_API_ENTRY

extern "C" {

SEAM_ENTRY cl_program CL_API_CALL clCreateProgramWithSource(cl_context context, cl_uint count,
                                                            const char** strings, const size_t* lengths,
                                                            cl_int* error) {
  static const auto real =
      openclfaults::next<decltype(&clCreateProgramWithSource)>("clCreateProgramWithSource");
  std::string text;
  {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.breaksLeft > 0 && count == 1 && lengths == nullptr &&
        std::string(strings[0]).find(s.breakMarker) != std::string::npos) {
      --s.breaksLeft;
      text = std::string(strings[0]) + "\n#error " + openclfaults::kInjectedBuildError + "\n";
    }
  }
  if (text.empty()) return real(context, count, strings, lengths, error);
  const char* broken = text.c_str();
  return real(context, 1, &broken, nullptr, error);
}

SEAM_ENTRY cl_int CL_API_CALL clBuildProgram(cl_program program, cl_uint deviceCount,
                                             const cl_device_id* devices, const char* options,
                                             void(CL_CALLBACK* notify)(cl_program, void*), void* userData) {
  static const auto real = openclfaults::next<decltype(&clBuildProgram)>("clBuildProgram");
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    ++state().builds;
  }
  return real(program, deviceCount, devices, options, notify, userData);
}

SEAM_ENTRY cl_kernel CL_API_CALL clCreateKernel(cl_program program, const char* name, cl_int* error) {
  static const auto real = openclfaults::next<decltype(&clCreateKernel)>("clCreateKernel");
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().kernels.emplace_back(name);
  }
  return real(program, name, error);
}

SEAM_ENTRY cl_mem CL_API_CALL clCreateBuffer(cl_context context, cl_mem_flags flags, size_t size, void* host,
                                             cl_int* error) {
  static const auto real = openclfaults::next<decltype(&clCreateBuffer)>("clCreateBuffer");
  {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.refusalsLeft > 0 && size == s.refusedBytes) {
      --s.refusalsLeft;
      ++s.refused;
      if (error != nullptr) *error = CL_MEM_OBJECT_ALLOCATION_FAILURE;
      return nullptr;
    }
  }
  return real(context, flags, size, host, error);
}

}  // extern "C"

// The kernel cache keeps every kernel it built, with its program and context, for as long as the
// library is loaded and lets them go unreleased when it is unloaded: what the OpenCL driver
// allocated for them is never freed, by design. LeakSanitizer builds read this list.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpocl.so\n";
}

// PoCL builds kernels with its compiler libraries on the calling thread, which gives that thread
// dynamic TLS of libclang-cpp; in some link layouts LeakSanitizer misreads that block at exit and
// crashes instead of checking. Without TLS as roots the check still runs, and can only report more.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "use_tls=0";
}
