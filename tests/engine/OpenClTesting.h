// Stages on a real OpenCL device (PoCL here): a context and an in-order queue, planes and images
// in device buffers, the stage run through OFX::ImageProcessor::process with OpenCL enabled, and
// comparisons that say which difference between the back ends they allow.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "OpenCl.h"
#include "PlanarTesting.h"
#include "ofxsProcessing.h"

class OpenClQueue {
 public:
  // A test without a device skips (CI fails on a skipped OpenCL test).
  OpenClQueue();
  OpenClQueue(const OpenClQueue&) = delete;
  OpenClQueue& operator=(const OpenClQueue&) = delete;
  ~OpenClQueue();

  bool available() const { return queue_ != nullptr; }
  cl_command_queue queue() const { return queue_; }
  cl_context context() const { return context_; }
  cl_device_id device() const { return device_; }
  void finish() const { clFinish(queue_); }

 private:
  cl_device_id device_ = nullptr;
  cl_context context_ = nullptr;
  cl_command_queue queue_ = nullptr;
};

#define REQUIRE_OPENCL(q) \
  if (!(q).available()) GTEST_SKIP() << "no OpenCL device"

// One buffer on the device, released with the object.
class DeviceBuffer {
 public:
  DeviceBuffer(const OpenClQueue& queue, size_t bytes, const void* data = nullptr);
  DeviceBuffer(const DeviceBuffer&) = delete;
  DeviceBuffer& operator=(const DeviceBuffer&) = delete;
  ~DeviceBuffer();
  cl_mem mem() const { return mem_; }
  // Waits for the queue.
  void read(void* data, size_t bytes) const;

 private:
  cl_command_queue queue_;
  cl_mem mem_;
};

// Three device planes of an image size, border 0, as the OpenCL back end lays them out.
class DevicePlanes {
 public:
  // The image area of `planes`.
  DevicePlanes(const OpenClQueue& queue, const Planes& planes);
  PlanarPixel view() const;
  // The planes as they are now, border 0.
  Planes read() const;

 private:
  int width_;
  int height_;
  std::unique_ptr<DeviceBuffer> planes_[3];
};

// Runs a stage on the OpenCL path: its window, OpenCL enabled with the queue, process(), and a
// wait for the queue.
void runStageOpenCl(OFX::ImageProcessor& stage, const OfxRectI& window, const OpenClQueue& queue);

// Image area of planes with any border, border 0.
Planes imageArea(const Planes& planes);

// Every element of the two image areas: non-finite expected values must be matched exactly (NaN
// by NaN, each infinity by itself); finite ones within `tolerance`. The message names the first
// pixel that fails and why the tolerance is what it is.
::testing::AssertionResult within(const Planes& expected, const Planes& actual, float tolerance,
                                  const std::string& why);
// Only the columns x1 <= x < x2 of every row.
::testing::AssertionResult withinColumns(const Planes& expected, const Planes& actual, int x1, int x2,
                                         float tolerance, const std::string& why);

// Image sizes that are no multiple of 16 or 64, down to single rows and columns.
struct OddSize {
  int width;
  int height;
};
inline constexpr OddSize kOddSizes[] = {{1, 1}, {1, 23}, {37, 1}, {29, 17}, {67, 45}, {130, 9}};
inline std::string nameOf(const OddSize& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}
inline void PrintTo(const OddSize& size, std::ostream* os) {
  *os << nameOf(size);
}

// What the OpenCL filter computes, in C++ with the kernel's own fused tap (FilterMath.h): the row
// pass with clamped columns, then the column pass with clamped rows, each sum from tap 0.
Planes gpuFilterModel(const Planes& in, const std::array<std::vector<float>, 3>& taps, int kernelLen);

// Columns far enough from the left and right edges that the CPU's border and the GPU's clamp
// give the same taps: [first, last) of a filter of kernelLen taps over an image `width` wide.
struct InteriorColumns {
  int first;
  int last;
};
InteriorColumns interiorColumns(int width, int halfLength);

// Largest magnitude among the finite image values, for tolerances that scale with the data.
float largestMagnitude(const Planes& planes);

// A CPU buffer of the test host holding `planes` (border included).
std::unique_ptr<PlanarPixel> cpuBufferOf(OFX::ImageEffect& effect, const Planes& planes);

// The bound on the difference between the CPU's and the GPU's separable filter over data of
// magnitude up to `largest`: each pass of n taps is a sum whose rounding error stays below
// n units of half an ulp of the sum of the magnitudes of its terms, the second pass carries the
// first's error scaled by the taps, and the two back ends round differently (products rounded
// before the add on the CPU, fused on the GPU; columns first on the CPU, rows first on the GPU).
float filterTolerance(const std::array<std::vector<float>, 3>& taps, int kernelLen, float largest);

// The Support layer's log opened into a file of the test's own (OFX_PLUGIN_LOGFILE), closed again
// at the end, so that a test can read the lines the back end wrote.
class LogCapture {
 public:
  LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture();
  std::vector<std::string> lines() const;
  // Index of the first line that starts with `prefix`, or -1.
  int find(const std::string& prefix) const;

 private:
  std::string path_;
};
