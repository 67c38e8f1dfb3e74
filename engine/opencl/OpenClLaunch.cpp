#include "OpenClLaunch.h"

#include "DeviceFailures.h"

namespace {

size_t roundUp(int size, size_t multiple) {
  const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
  return (n + multiple - 1) / multiple * multiple;
}

}  // namespace

LaunchGeometry rowGeometry(int width, int height) {
  return {{roundUp(width, 64), roundUp(height, 1)}, {64, 1}};
}

LaunchGeometry tileGeometry(int width, int height) {
  return {{roundUp(width, 16), roundUp(height, 16)}, {16, 16}};
}

bool buffersPresent(std::initializer_list<cl_mem> buffers) {
  for (cl_mem buffer : buffers)
    if (buffer == nullptr) {
      noteDeviceFailure();
      return false;
    }
  return true;
}

OpenClKernel::OpenClKernel(cl_command_queue queue, const char* source, const char* name)
    : queue_(queue), kernel_(getKernelForLaunch(queue, source, name)) {}

// Refused argument settings and enqueues are not logged; but a launch that OpenCL refused ran no
// work, so the render must not report its frame as good.
void OpenClKernel::enqueue(const LaunchGeometry& geometry, cl_int refusedArgument) const {
  const cl_int error = clEnqueueNDRangeKernel(queue_, kernel_.kernel, 2, nullptr, geometry.global,
                                              geometry.local, 0, nullptr, nullptr);
  if (refusedArgument != CL_SUCCESS || error != CL_SUCCESS) noteDeviceFailure();
}

void OpenClKernel::skipped() {
  noteDeviceFailure();
}
