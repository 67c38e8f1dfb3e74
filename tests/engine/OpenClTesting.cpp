/*
 * Opens a command queue on an OpenCL device, moves planes to and from it, runs a stage there and
 * judges the result against expected planes. A test builds the queue first and the buffers after
 * it, since each buffer borrows the queue's handle; results come back as border-free planes.
 * Expected values can come from a plain C++ model of the separable filter, and the allowed
 * difference from a rounding bound computed from the same taps. The log capture stands apart: it
 * redirects the plug-in log to a file for one test and reads it back.
 */
#include "OpenClTesting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "FilterMath.h"
#include "ofxsCore.h"

namespace {

// Asks for one device of any type, platform by platform, and takes the first that answers. A
// platform without devices makes clGetDeviceIDs fail, so the search moves on; null means that no
// platform had one.
cl_device_id firstDevice() {
  cl_uint count = 0;
  if (clGetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0) return nullptr;
  std::vector<cl_platform_id> platforms(count);
  clGetPlatformIDs(count, platforms.data(), nullptr);
  for (cl_platform_id platform : platforms) {
    cl_device_id device = nullptr;
    if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 1, &device, nullptr) == CL_SUCCESS) return device;
  }
  return nullptr;
}

// Called for expected values that are not finite. NaN never equals itself and needs its own
// branch; == then tells +infinity from -infinity.
bool sameKind(float a, float b) {
  if (std::isnan(a)) return std::isnan(b);
  return a == b;
}

}  // namespace

// Each step that fails leaves queue_ null, which is what available() tests. The context may exist
// without a queue, so the destructor checks the two separately.
OpenClQueue::OpenClQueue() : device_(firstDevice()) {
  if (device_ == nullptr) return;
  cl_int error = CL_SUCCESS;
  context_ = clCreateContext(nullptr, 1, &device_, nullptr, nullptr, &error);
  if (error != CL_SUCCESS) return;
  // Properties of 0 make the queue in-order: commands run in the order they were enqueued.
  queue_ = clCreateCommandQueue(context_, device_, 0, &error);
  if (error != CL_SUCCESS) queue_ = nullptr;
}

OpenClQueue::~OpenClQueue() {
  if (queue_ != nullptr) {
    // Work still pending may use the context, so it is drained before anything is released.
    clFinish(queue_);
    clReleaseCommandQueue(queue_);
  }
  if (context_ != nullptr) clReleaseContext(context_);
}

// Keeps the raw queue handle without retaining it, so the OpenClQueue must outlive the buffer.
// CL_MEM_COPY_HOST_PTR is valid only with a host pointer, hence the choice on data; without data
// the contents start undefined.
DeviceBuffer::DeviceBuffer(const OpenClQueue& queue, size_t bytes, const void* data) : queue_(queue.queue()) {
  cl_int error = CL_SUCCESS;
  mem_ = clCreateBuffer(queue.context(), CL_MEM_READ_WRITE | (data ? CL_MEM_COPY_HOST_PTR : 0), bytes,
                        const_cast<void*>(data), &error);
  // Throwing here means the destructor does not run, so it never sees a handle that was not
  // created.
  if (error != CL_SUCCESS) throw std::runtime_error("test buffer: clCreateBuffer failed");
}

DeviceBuffer::~DeviceBuffer() {
  clReleaseMemObject(mem_);
}

void DeviceBuffer::read(void* data, size_t bytes) const {
  // Stages may still be writing to the buffer; CL_TRUE then makes the read itself block until data
  // is filled.
  clFinish(queue_);
  if (clEnqueueReadBuffer(queue_, mem_, CL_TRUE, 0, bytes, data, 0, nullptr, nullptr) != CL_SUCCESS)
    throw std::runtime_error("test buffer: clEnqueueReadBuffer failed");
}

Planes imageArea(const Planes& planes) {
  // at() takes image coordinates on both sides, so the source's border drops out without any
  // offset here.
  Planes area(planes.imageWidth(), planes.imageHeight(), 0);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < area.height; ++y)
      for (int x = 0; x < area.width; ++x) area.at(c, x, y) = planes.at(c, x, y);
  return area;
}

DevicePlanes::DevicePlanes(const OpenClQueue& queue, const Planes& planes)
    : width_(planes.imageWidth()), height_(planes.imageHeight()) {
  // The border is stripped before the upload, so the device planes hold exactly width * height
  // floats, the layout that view() describes with border 0.
  const Planes area = imageArea(planes);
  for (int c = 0; c < 3; ++c)
    planes_[c] =
        std::make_unique<DeviceBuffer>(queue, area.data[c].size() * sizeof(float), area.data[c].data());
}

// The view carries the cl_mem handles and owns none of them, so it is usable only while this
// object lives.
PlanarPixel DevicePlanes::view() const {
  PlanarPixel view;
  view.width = width_;
  view.height = height_;
  view.border = 0;
  for (int c = 0; c < 3; ++c) view.plane[c] = planes_[c]->mem();
  return view;
}

Planes DevicePlanes::read() const {
  Planes planes(width_, height_, 0);
  for (int c = 0; c < 3; ++c) planes_[c]->read(planes.data[c].data(), planes.data[c].size() * sizeof(float));
  return planes;
}

// The window and the render arguments must be set before process(), which takes no parameters. The
// final wait lets a test read results, or release buffers, without racing the device.
void runStageOpenCl(OFX::ImageProcessor& stage, const OfxRectI& window, const OpenClQueue& queue) {
  OFX::RenderArguments args;
  args.renderWindow = window;
  args.isEnabledOpenCLRender = true;
  args.pOpenCLCmdQ = queue.queue();
  stage.setRenderWindow(window);
  stage.setGPURenderArgs(args);
  stage.process();
  queue.finish();
}

::testing::AssertionResult withinColumns(const Planes& expected, const Planes& actual, int x1, int x2,
                                         float tolerance, const std::string& why) {
  // The loops index both images by the expected size, so a mismatch has to end the comparison
  // here. Borders may differ, because only image pixels are compared.
  if (expected.imageWidth() != actual.imageWidth() || expected.imageHeight() != actual.imageHeight())
    return ::testing::AssertionFailure() << "image sizes differ";
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < expected.imageHeight(); ++y)
      for (int x = x1; x < x2; ++x) {
        const float e = expected.at(c, x, y);
        const float a = actual.at(c, x, y);
        // A finite expected value demands a finite result even if the tolerance is huge.
        const bool ok = std::isfinite(e) ? std::isfinite(a) && std::fabs(a - e) <= tolerance : sameKind(e, a);
        if (!ok)
          return ::testing::AssertionFailure() << "first failing pixel: plane " << c << " at (" << x << ", "
                                               << y << "): expected " << e << ", got " << a << " (difference "
                                               << a - e << ", tolerance " << tolerance << ": " << why << ")";
      }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult within(const Planes& expected, const Planes& actual, float tolerance,
                                  const std::string& why) {
  return withinColumns(expected, actual, 0, expected.imageWidth(), tolerance, why);
}

// The row pass goes to a plane set of its own, because the column pass needs the unmodified row
// sums of its neighbours. With 3 taps over a width of 5, x = 0 reads columns -1, 0, 1, clamped to
// 0, 0, 1. The tap order matters as well, since rounding depends on the order of the additions.
Planes gpuFilterModel(const Planes& in, const std::array<std::vector<float>, 3>& taps, int kernelLen) {
  const int w = in.imageWidth();
  const int h = in.imageHeight();
  const int half = kernelLen / 2;
  Planes rows(w, h, 0);
  Planes out(w, h, 0);
  auto clampTo = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float sum = 0.0f;
        for (int i = 0; i < kernelLen; ++i)
          sum = pixelmath::filterTapGpu(sum, in.at(c, clampTo(x - half + i, w - 1), y), taps[c][i]);
        rows.at(c, x, y) = sum;
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float sum = 0.0f;
        for (int i = 0; i < kernelLen; ++i)
          sum = pixelmath::filterTapGpu(sum, rows.at(c, x, clampTo(y - half + i, h - 1)), taps[c][i]);
        out.at(c, x, y) = sum;
      }
  }
  return out;
}

// Width 10 and half length 3 give [3, 7). Width 4 and half length 3 give [3, 3): when the filter
// is too wide, last is raised to first, so the range is empty and never reversed.
InteriorColumns interiorColumns(int width, int halfLength) {
  const int first = halfLength < width ? halfLength : width;
  const int last = width - halfLength > first ? width - halfLength : first;
  return {first, last};
}

// NaN and infinities are skipped, as either would make a tolerance useless. Planes without a
// finite value give 0.
float largestMagnitude(const Planes& planes) {
  float largest = 0.0f;
  for (const auto& plane : planes.data)
    for (float v : plane)
      if (std::isfinite(v) && std::fabs(v) > largest) largest = std::fabs(v);
  return largest;
}

std::unique_ptr<PlanarPixel> cpuBufferOf(OFX::ImageEffect& effect, const Planes& planes) {
  auto buffer = PlanarPixelCPU::create(effect, planes.imageWidth(), planes.imageHeight(), planes.border);
  planes.storeInto(*buffer);
  return buffer;
}

// Uses the largest sum of absolute taps over the three channels, squared because the data passes
// through two filter passes. Each channel must hold at least kernelLen taps. For 3 taps summing to
// 1 and largest = 2 the result is 4 * 4 * 2^-24 * 1 * 2 = 2^-19, about 1.9e-6. Raising largest to
// at least 1 keeps the bound above zero for dark or empty data.
float filterTolerance(const std::array<std::vector<float>, 3>& taps, int kernelLen, float largest) {
  float sum = 0.0f;
  for (const auto& channel : taps) {
    float s = 0.0f;
    for (int i = 0; i < kernelLen; ++i) s += std::fabs(channel[static_cast<size_t>(i)]);
    sum = std::max(sum, s);
  }
  const float halfUlp = std::numeric_limits<float>::epsilon() / 2.0f;
  return 4.0f * static_cast<float>(kernelLen + 1) * halfUlp * sum * sum * std::max(largest, 1.0f);
}

// Must be constructed inside a running test, because the file name comes from the current test's
// suite and name.
LogCapture::LogCapture() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  path_ = ::testing::TempDir() + "emulsia-log-" + test->test_suite_name() + "-" + test->name() + ".txt";
  // Parameterized tests have slashes in their names, which would point into directories that do
  // not exist. Those of the temporary directory in front stay.
  for (char& ch : path_)
    if (ch == '/' && &ch > &path_[::testing::TempDir().size()]) ch = '_';
  // The variable has to name the file before the log is opened.
  setenv("OFX_PLUGIN_LOGFILE", path_.c_str(), 1);
  OFX::Log::open();
}

LogCapture::~LogCapture() {
  // Closed before the removal, so that the log no longer holds the file.
  OFX::Log::close();
  std::remove(path_.c_str());
}

// Reads the file anew on each call, so later calls also see lines written since. A file that
// cannot be opened gives an empty list.
std::vector<std::string> LogCapture::lines() const {
  std::vector<std::string> lines;
  std::ifstream file(path_);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

int LogCapture::find(const std::string& prefix) const {
  const std::vector<std::string> all = lines();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}
