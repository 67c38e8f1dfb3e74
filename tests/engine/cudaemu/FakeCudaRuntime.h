// A stand-in for the CUDA runtime's memory, synchronisation and error calls, linked in place of
// the runtime where the tests need one: device memory is host memory, and a test can script any
// call to fail with a chosen error and read back the order of the calls made.
#pragma once

#include <cuda_runtime_api.h>

#include <cstddef>
#include <string>
#include <vector>

namespace fakecuda {

// The names of the runtime calls made since the last reset, in order.
std::vector<std::string> calls();
// The nth call of `name` from now on (1: the next) fails with `error` and does nothing else.
void failCall(const std::string& name, int nth, cudaError_t error);
// The next call of `name` fails with `error`.
void failNext(const std::string& name, cudaError_t error);
// Every call fails with `error`, as on a machine without a driver, until the next reset.
void failEverything(cudaError_t error);
// Forgets the calls, the scripted failures and the last error.
void reset();
// Buffers allocated and not yet released.
size_t liveBuffers();

}  // namespace fakecuda
