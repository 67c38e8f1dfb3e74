// Every embedded kernel source builds on a real device (PoCL here) with exactly the plug-in's
// build options, so any warning of the device compiler fails, and defines every kernel name that
// the launch functions request from it.
#include <gtest/gtest.h>

#include <string>

#include "KernelSources.h"
#include "OpenClTesting.h"

namespace {

std::string buildLog(cl_program program, cl_device_id device) {
  size_t size = 0;
  clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
  std::string log(size, '\0');
  clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, size, log.data(), nullptr);
  return log;
}

TEST(OpenCLKernelSources, EverySourceBuildsWithWerrorAndDefinesItsKernels) {
  OpenClQueue queue;
  REQUIRE_OPENCL(queue);
  for (const OpenClProgramText& text : kOpenClProgramTexts) {
    SCOPED_TRACE(text.stage);
    cl_int error = CL_SUCCESS;
    const char* source = text.source;
    cl_program program = clCreateProgramWithSource(queue.context(), 1, &source, nullptr, &error);
    ASSERT_EQ(error, CL_SUCCESS);
    EXPECT_EQ(clBuildProgram(program, 0, nullptr, "-Werror", nullptr, nullptr), CL_SUCCESS)
        << buildLog(program, queue.device());
    for (const char* name : text.kernels) {
      if (name == nullptr) break;
      cl_kernel kernel = clCreateKernel(program, name, &error);
      EXPECT_EQ(error, CL_SUCCESS) << name;
      if (kernel != nullptr) clReleaseKernel(kernel);
    }
    clReleaseProgram(program);
  }
}

// The two sources that define Blend share one text of it, so whichever the cache builds first on a
// queue serves both stages alike.
TEST(OpenCLKernelSources, BothBlendSourcesHoldTheSameBlend) {
  const std::string filter = kProcessRGBAFilterSource;
  const std::string sharpen = kProcessRGBAFilterSharpenSource;
  const std::string signature = "__kernel void Blend(";
  const size_t inFilter = filter.find(signature);
  const size_t inSharpen = sharpen.find(signature);
  ASSERT_NE(inFilter, std::string::npos);
  ASSERT_NE(inSharpen, std::string::npos);
  const size_t length = filter.find("\n}\n", inFilter) - inFilter;
  EXPECT_EQ(filter.substr(inFilter, length), sharpen.substr(inSharpen, length));
}

}  // namespace
