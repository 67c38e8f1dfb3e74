/*
 * Replaces CUDA runtime calls with host heap memory and plain copies, all working on one
 * mutex-guarded State. Every runtime call locks that State and passes through enter, which logs
 * the name, counts it and decides whether a failure takes the place of the call's work. The
 * functions in fakecuda script those failures and read the log back. The State lasts for the whole
 * process, so scripts and counts carry over until reset.
 */
#include "FakeCudaRuntime.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace {

struct State {
  std::mutex mutex;
  std::vector<std::string> calls;
  std::map<std::string, int> made;
  std::map<std::string, std::map<int, cudaError_t>> scripted;
  std::optional<cudaError_t> everything;
  cudaError_t lastError = cudaSuccess;
  std::set<void*> live;
};

State& state() {
  static State s;
  return s;
}

// Records the call; the scripted failure it returns, if any, also becomes the last error.
std::optional<cudaError_t> enter(State& s, const char* name) {
  s.calls.emplace_back(name);
  std::optional<cudaError_t> failure = s.everything;
  const std::map<int, cudaError_t>& script = s.scripted[name];
  // The count rises before the lookup, and for failing calls too, so the first call is number 1. A
  // script for this very call wins over the failure set for everything.
  const auto scripted = script.find(++s.made[name]);
  if (scripted != script.end()) failure = scripted->second;
  if (failure) s.lastError = *failure;
  return failure;
}

cudaError_t allocate(const char* name, void** device, size_t bytes) {
  State& s = state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  // On failure *device is left unwritten and nothing is added to live.
  if (auto failure = enter(s, name)) return *failure;
  *device = new char[bytes > 0 ? bytes : 1];
  s.live.insert(*device);
  return cudaSuccess;
}

cudaError_t release(const char* name, void* device) {
  State& s = state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  if (auto failure = enter(s, name)) return *failure;
  // Only a pointer still in live is deleted; null or an already released one succeeds and frees
  // nothing.
  if (s.live.erase(device)) delete[] static_cast<char*>(device);
  return cudaSuccess;
}

cudaError_t plainCall(const char* name) {
  State& s = state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  if (auto failure = enter(s, name)) return *failure;
  return cudaSuccess;
}

cudaError_t lastError(const char* name, bool keep) {
  State& s = state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  // A failure scripted for the query itself is returned and stays the last error, even for the
  // clearing variant.
  if (auto failure = enter(s, name)) return *failure;
  const cudaError_t error = s.lastError;
  if (!keep) s.lastError = cudaSuccess;
  return error;
}

}  // namespace

namespace fakecuda {

std::vector<std::string> calls() {
  const std::lock_guard<std::mutex> lock(state().mutex);
  return state().calls;
}

void failCall(const std::string& name, int nth, cudaError_t error) {
  State& s = state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  // Keys count from the last reset: after two calls, nth 1 is stored under 3, the number enter
  // reaches on the next call.
  s.scripted[name][s.made[name] + nth] = error;
}

void failNext(const std::string& name, cudaError_t error) {
  failCall(name, 1, error);
}

void failEverything(cudaError_t error) {
  const std::lock_guard<std::mutex> lock(state().mutex);
  state().everything = error;
}

// Leaves live alone, so buffers allocated earlier still count in liveBuffers and can still be
// released.
void reset() {
  State& s = state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  s.calls.clear();
  s.made.clear();
  s.scripted.clear();
  s.everything.reset();
  s.lastError = cudaSuccess;
}

size_t liveBuffers() {
  const std::lock_guard<std::mutex> lock(state().mutex);
  return state().live.size();
}

}  // namespace fakecuda

extern "C" {

cudaError_t cudaMallocAsync(void** device, size_t bytes, cudaStream_t) {
  return allocate("cudaMallocAsync", device, bytes);
}

cudaError_t cudaMalloc(void** device, size_t bytes) {
  return allocate("cudaMalloc", device, bytes);
}

cudaError_t cudaMemcpyAsync(void* dst, const void* src, size_t bytes, cudaMemcpyKind, cudaStream_t) {
  State& s = state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  if (auto failure = enter(s, "cudaMemcpyAsync")) return *failure;
  // The copy is complete on return, and its direction does not matter because both sides are host
  // memory.
  std::memcpy(dst, src, bytes);
  return cudaSuccess;
}

cudaError_t cudaStreamSynchronize(cudaStream_t) {
  return plainCall("cudaStreamSynchronize");
}

cudaError_t cudaFreeAsync(void* device, cudaStream_t) {
  return release("cudaFreeAsync", device);
}

cudaError_t cudaFree(void* device) {
  return release("cudaFree", device);
}

cudaError_t cudaDeviceSynchronize() {
  return plainCall("cudaDeviceSynchronize");
}

cudaError_t cudaGetLastError() {
  return lastError("cudaGetLastError", false);
}

cudaError_t cudaPeekAtLastError() {
  return lastError("cudaPeekAtLastError", true);
}

}  // extern "C"
