/*
 * Wraps the OpenCL calls behind the host's render buffers. The constructor opens one context and
 * one queue, which the transfers share: upload copies an image into a new buffer, the plug-in's
 * work goes through queue(), and download waits for that work and reads the result back. Errors
 * during setup and transfers are thrown as std::runtime_error.
 */
#include "OpenCLDevice.h"

#include <stdexcept>
#include <string>
#include <vector>

#define CL_TARGET_OPENCL_VERSION 120
#include <CL/cl.h>

namespace testhost {

namespace {

void check(cl_int error, const char* what) {
  if (error != CL_SUCCESS)
    throw std::runtime_error(std::string(what) + " failed, OpenCL error " + std::to_string(error));
}

// Asks twice, first for the count and then for the ids. A platform that yields no device is passed
// over, so the search goes on to the next one.
cl_device_id firstDevice() {
  cl_uint platformCount = 0;
  check(clGetPlatformIDs(0, nullptr, &platformCount), "clGetPlatformIDs");
  std::vector<cl_platform_id> platforms(platformCount);
  check(clGetPlatformIDs(platformCount, platforms.data(), nullptr), "clGetPlatformIDs");
  for (cl_platform_id platform : platforms) {
    cl_device_id device = nullptr;
    if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 1, &device, nullptr) == CL_SUCCESS) return device;
  }
  throw std::runtime_error("no OpenCL device found");
}

}  // namespace

struct OpenCLDevice::Impl {
  cl_context context = nullptr;
  cl_command_queue queue = nullptr;
};

OpenCLDevice::OpenCLDevice() : impl_(std::make_unique<Impl>()) {
  cl_device_id device = firstDevice();
  cl_int error = CL_SUCCESS;
  impl_->context = clCreateContext(nullptr, 1, &device, nullptr, nullptr, &error);
  check(error, "clCreateContext");
  impl_->queue = clCreateCommandQueue(impl_->context, device, 0, &error);
  // The destructor does not run when a constructor throws, so the context has to be released
  // before check throws.
  if (error != CL_SUCCESS) clReleaseContext(impl_->context);
  check(error, "clCreateCommandQueue");
}

OpenCLDevice::~OpenCLDevice() {
  clFinish(impl_->queue);
  clReleaseCommandQueue(impl_->queue);
  clReleaseContext(impl_->context);
}

void* OpenCLDevice::queue() const {
  return impl_->queue;
}

OpenCLDevice::Buffer::~Buffer() {
  if (mem_ != nullptr) clReleaseMemObject(static_cast<cl_mem>(mem_));
}

std::unique_ptr<OpenCLDevice::Buffer> OpenCLDevice::upload(const Image& image) {
  // clCreateBuffer refuses a size of zero, so an empty image gets a Buffer with a null mem, which
  // download and ~Buffer skip.
  if (image.empty()) return std::unique_ptr<Buffer>(new Buffer(nullptr));
  cl_int error = CL_SUCCESS;
  // CL_MEM_COPY_HOST_PTR copies the pixels during the call, so nothing writes through the
  // const_cast and the image need not outlive the buffer.
  cl_mem mem = clCreateBuffer(impl_->context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, image.byteCount(),
                              const_cast<float*>(image.data()), &error);
  check(error, "clCreateBuffer");
  return std::unique_ptr<Buffer>(new Buffer(mem));
}

void OpenCLDevice::download(const Buffer& buffer, Image& image) {
  check(clFinish(impl_->queue), "clFinish");
  if (buffer.mem() == nullptr) return;
  check(clEnqueueReadBuffer(impl_->queue, static_cast<cl_mem>(buffer.mem()), CL_TRUE, 0, image.byteCount(),
                            image.data(), 0, nullptr, nullptr),
        "clEnqueueReadBuffer");
}

}  // namespace testhost
