#include "CudaMemory.h"

#include "DeviceFailures.h"
#include "ofxsCore.h"

namespace {

void logFailure(const char* format, cudaError_t error) {
  OFX::Log::print(format, static_cast<int>(error));
  noteDeviceFailure();
}

void syncStream(cudaStream_t stream) {
  const cudaError_t error = cudaStreamSynchronize(stream);
  if (error != cudaSuccess) logFailure("Failed to sync CUDA stream! error = %d", error);
}

// The runtime keeps a refused stream-ordered call as the thread's last error, which the next
// kernel check would report against an innocent kernel. Once the plain call has stood in for it,
// that refusal is forgotten.
void forgetStreamOrderRefusal() {
  if (cudaPeekAtLastError() == cudaErrorNotSupported) cudaGetLastError();
}

void copyToDevice(cudaStream_t stream, void* device, size_t bytes, const void* hostData) {
  const cudaError_t error = cudaMemcpyAsync(device, hostData, bytes, cudaMemcpyHostToDevice, stream);
  if (error != cudaSuccess) logFailure("Failed to copy from host to CUDA memory! error = %d", error);
  // Whatever the copy returned: the host data may be reused as soon as the caller has it back.
  syncStream(stream);
}

}  // namespace

void* allocCudaBuffer(cudaStream_t stream, size_t bytes, const void* hostData) {
  void* device = nullptr;
  cudaError_t error = cudaMallocAsync(&device, bytes, stream);
  if (error == cudaErrorNotSupported) {
    error = cudaMalloc(&device, bytes);
    forgetStreamOrderRefusal();
  }
  if (error != cudaSuccess) {
    logFailure("Failed to allocate CUDA memory! error = %d", error);
    return nullptr;
  }
  if (hostData) copyToDevice(stream, device, bytes, hostData);
  return device;
}

void uploadCudaBuffer(cudaStream_t stream, void* device, size_t bytes, const void* hostData) {
  copyToDevice(stream, device, bytes, hostData);
}

void freeCudaBuffer(cudaStream_t stream, void* device) {
  cudaError_t error = cudaFreeAsync(device, stream);
  if (error == cudaErrorNotSupported) {
    // The plain release does not wait for the stream: what is queued there may still use the buffer.
    syncStream(stream);
    error = cudaFree(device);
    forgetStreamOrderRefusal();
  }
  if (error != cudaSuccess) logFailure("Failed to release CUDA memory object! error = %d", error);
}

void checkKernelRun(const char* kernelName) {
  // Only the last error tells whether the kernel ran; the wait's own result says the same.
  cudaDeviceSynchronize();
  const cudaError_t error = cudaGetLastError();
  if (error != cudaSuccess) {
    OFX::Log::print("Failed to run %s kernel! error = %d", kernelName, static_cast<int>(error));
    noteDeviceFailure();
  }
}
