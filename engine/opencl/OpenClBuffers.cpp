/*
 * Creates, fills and releases device buffers, turning each OpenCL error code into a log line and a
 * noted failure. Nothing is thrown: a failed creation comes back as null, which later makes
 * buffersPresent skip the launches that need the buffer.
 */
#include "OpenClBuffers.h"

#include "DeviceFailures.h"
#include "ofxsCore.h"

cl_mem allocOpenClBuffer(cl_command_queue queue, size_t bytes, const void* hostData) {
  cl_context context = nullptr;
  // The context is taken from the queue because a buffer can be used only by commands of queues in
  // its own context.
  cl_int error = clGetCommandQueueInfo(queue, CL_QUEUE_CONTEXT, sizeof context, &context, nullptr);
  if (error != CL_SUCCESS) {
    OFX::Log::print("Unable to get the OpenCL context! error = %d", error);
    noteDeviceFailure();
    return nullptr;
  }
  // OpenCL refuses the copy flag together with a null host pointer, so it is set only when there
  // is data to copy. A size of 0 is refused as well and ends in the null return below.
  const cl_mem_flags flags = CL_MEM_READ_WRITE | (hostData ? CL_MEM_COPY_HOST_PTR : 0);
  cl_mem buffer = clCreateBuffer(context, flags, bytes, const_cast<void*>(hostData), &error);
  if (error != CL_SUCCESS || buffer == nullptr) {
    OFX::Log::print("Couldn't allocate OpenCl device memory! error = %d", error);
    noteDeviceFailure();
    return nullptr;
  }
  OFX::Log::print("Alloc OpenCl buffSize %d, address %lu", static_cast<int>(bytes),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(buffer)));
  return buffer;
}

void releaseOpenClBuffer(cl_mem buffer) {
  // A buffer whose creation failed is null and is passed on all the same: OpenCL refuses it and the
  // refusal is logged like any failed release.
  const cl_int error = clReleaseMemObject(buffer);
  if (error != CL_SUCCESS) {
    OFX::Log::print("Failed to release OpenCl memory object! error = %d", error);
    noteDeviceFailure();
  }
}

void writeOpenClBuffer(cl_command_queue queue, cl_mem buffer, size_t bytes, const void* hostData) {
  // CL_TRUE makes the write blocking, which is what lets the caller overwrite or free hostData
  // after the return.
  const cl_int error = clEnqueueWriteBuffer(queue, buffer, CL_TRUE, 0, bytes, hostData, 0, nullptr, nullptr);
  if (error != CL_SUCCESS) {
    OFX::Log::print("Couldn't allocate OpenCl device memory! error = %d", error);
    noteDeviceFailure();
  }
}
