// Device memory on the host's CUDA stream and the check after a kernel launch. Every failure is
// logged and noted for the render, and the caller goes on: a failed allocation yields null, and
// whoever needs that buffer skips its launch.
#pragma once

#include <cuda_runtime_api.h>

#include <cstddef>

// A new device buffer of `bytes`, filled from hostData when given (copied, and the stream
// synchronised, before the call returns); null when the allocation fails. Allocated in stream
// order, or plainly where the device cannot.
void* allocCudaBuffer(cudaStream_t stream, size_t bytes, const void* hostData);

// Copies hostData into the device buffer; the stream is synchronised before the call returns.
void uploadCudaBuffer(cudaStream_t stream, void* device, size_t bytes, const void* hostData);

// Releases the buffer after the work already queued on the stream; null is accepted.
void freeCudaBuffer(cudaStream_t stream, void* device);

// Waits for the whole device and logs the runtime's last error under the kernel's name.
void checkKernelRun(const char* kernelName);
