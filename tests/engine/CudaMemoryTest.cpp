// The CUDA memory functions and the kernel check: the runtime calls they make, in order, and what
// they log, on a stand-in runtime that can refuse any call (no device can show these here).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "CudaMemory.h"
#include "CudaStageTesting.h"
#include "DeviceFailures.h"
#include "FakeCudaRuntime.h"
#include "PlanarPixelCuda.h"

namespace {

using Calls = std::vector<std::string>;

// The refusal that sends allocation and release to their plain fallbacks; the cases below expect
// an allocation refused with kOutOfMemory to fail at once.
constexpr cudaError_t kUnsupported = cudaErrorNotSupported;  // 801: no stream-ordered allocation
constexpr cudaError_t kOutOfMemory = cudaErrorMemoryAllocation;
constexpr cudaError_t kLaunchFailed = cudaErrorLaunchFailure;

// One refusal to arm before the action: the runtime function's name and the error it returns.
struct Failure {
  const char* call;
  cudaError_t error;
};

// One row of the table: the refusals are armed, the action runs, then the recorded calls and the
// logged lines must equal the two lists exactly, order included.
struct MemoryCase {
  const char* name;
  std::vector<Failure> failures;
  std::function<void()> action;
  Calls calls;
  std::vector<std::string> trace;
};

// Lets GoogleTest print a failing case by name instead of dumping the object's bytes.
std::ostream& operator<<(std::ostream& os, const MemoryCase& c) {
  return os << c.name;
}

const float kHostData[4] = {1.0f, 2.0f, 3.0f, 4.0f};

void allocWithout() {
  // The result goes straight to the release, so the case leaves no live buffer behind.
  freeCudaBuffer(nullptr, allocCudaBuffer(nullptr, 16, nullptr));
}
void allocWith() {
  void* device = allocCudaBuffer(nullptr, sizeof kHostData, kHostData);
  // The device pointer can be compared directly because the emulation's device memory is host
  // memory. On null the comparison is skipped, and the case then fails on its list of calls.
  if (device) {
    EXPECT_EQ(std::memcmp(device, kHostData, sizeof kHostData), 0);
  }
  freeCudaBuffer(nullptr, device);
}
void allocFailing() {
  // Nothing is released here, so the expected calls of these cases end with the failed allocation.
  EXPECT_EQ(allocCudaBuffer(nullptr, sizeof kHostData, kHostData), nullptr);
}

const Calls kFree = {"cudaFreeAsync"};
// Takes the first list by value and appends to that copy: {"cudaMallocAsync"} with kFree gives
// {"cudaMallocAsync", "cudaFreeAsync"}. kFree must stay defined above the table, which is built
// from it during initialisation in order of definition.
Calls then(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// In the lists, a plain fallback that works is followed by a peek and then a get, as
// cudaGetLastError also clears the error left by the refused call; one that fails is followed by
// the peek alone. The numbers in the trace lines are the values of the armed errors: 2 for
// kOutOfMemory, 719 for kLaunchFailed.
const MemoryCase kMemoryCases[] = {
    {"AllocWithoutHostDataNeitherCopiesNorSynchronises",
     {},
     allocWithout,
     then({"cudaMallocAsync"}, kFree),
     {}},
    {"AllocWithHostDataCopiesThenSynchronisesTheStream",
     {},
     allocWith,
     then({"cudaMallocAsync", "cudaMemcpyAsync", "cudaStreamSynchronize"}, kFree),
     {}},
    {"AllocFallsBackToAPlainAllocationWithoutLogging",
     {{"cudaMallocAsync", kUnsupported}},
     allocWith,
     then({"cudaMallocAsync", "cudaMalloc", "cudaPeekAtLastError", "cudaGetLastError", "cudaMemcpyAsync",
           "cudaStreamSynchronize"},
          kFree),
     {}},
    {"AllocThatFailsReturnsNullAndCopiesNothing",
     {{"cudaMallocAsync", kOutOfMemory}},
     allocFailing,
     {"cudaMallocAsync"},
     {"Failed to allocate CUDA memory! error = 2"}},
    {"AllocWhosePlainFallbackFailsReturnsNull",
     {{"cudaMallocAsync", kUnsupported}, {"cudaMalloc", kOutOfMemory}},
     allocFailing,
     {"cudaMallocAsync", "cudaMalloc", "cudaPeekAtLastError"},
     {"Failed to allocate CUDA memory! error = 2"}},
    {"AFailedCopyIsStillFollowedByTheSynchronisation",
     {{"cudaMemcpyAsync", kLaunchFailed}},
     [] { freeCudaBuffer(nullptr, allocCudaBuffer(nullptr, 4, kHostData)); },
     then({"cudaMallocAsync", "cudaMemcpyAsync", "cudaStreamSynchronize"}, kFree),
     {"Failed to copy from host to CUDA memory! error = 719"}},
    {"UploadCopiesThenSynchronises",
     {{"cudaStreamSynchronize", kLaunchFailed}},
     [] {
       // Starts at zero, so a 4 in the last element proves that the whole array was copied,
       // although the synchronisation after it is refused.
       float device[4] = {};
       uploadCudaBuffer(nullptr, device, sizeof device, kHostData);
       EXPECT_EQ(device[3], 4.0f);
     },
     {"cudaMemcpyAsync", "cudaStreamSynchronize"},
     {"Failed to sync CUDA stream! error = 719"}},
    {"FreeFallsBackToSynchroniseThenPlainRelease",
     {{"cudaFreeAsync", kUnsupported}},
     [] { freeCudaBuffer(nullptr, allocCudaBuffer(nullptr, 4, nullptr)); },
     {"cudaMallocAsync", "cudaFreeAsync", "cudaStreamSynchronize", "cudaFree", "cudaPeekAtLastError",
      "cudaGetLastError"},
     {}},
    {"AFailedReleaseIsLogged",
     {{"cudaFreeAsync", kUnsupported}, {"cudaFree", kLaunchFailed}},
     [] { freeCudaBuffer(nullptr, nullptr); },
     {"cudaFreeAsync", "cudaStreamSynchronize", "cudaFree", "cudaPeekAtLastError"},
     {"Failed to release CUDA memory object! error = 719"}},
    {"KernelCheckWaitsForTheDeviceThenReadsTheLastError",
     {{"cudaGetLastError", kLaunchFailed}},
     [] { checkKernelRun("imfilter"); },
     {"cudaDeviceSynchronize", "cudaGetLastError"},
     {"Failed to run imfilter kernel! error = 719"}},
    // A fallback that worked leaves no error behind for the next kernel check to report.
    {"KernelCheckAfterAFallbackReportsNothing",
     {{"cudaMallocAsync", kUnsupported}, {"cudaFreeAsync", kUnsupported}},
     [] {
       // Allocation and release both fall back before the check, which accounts for the two peek
       // and get pairs in the list; the final get is the check's own.
       freeCudaBuffer(nullptr, allocCudaBuffer(nullptr, 4, nullptr));
       checkKernelRun("Blend");
     },
     {"cudaMallocAsync", "cudaMalloc", "cudaPeekAtLastError", "cudaGetLastError", "cudaFreeAsync",
      "cudaStreamSynchronize", "cudaFree", "cudaPeekAtLastError", "cudaGetLastError", "cudaDeviceSynchronize",
      "cudaGetLastError"},
     {}},
};

// The fake runtime's state is shared by the whole process, so it is reset on both sides of a test
// to keep armed failures and recorded calls from reaching the next one.
class CudaMemoryTest : public ::testing::TestWithParam<MemoryCase> {
 protected:
  void SetUp() override { fakecuda::reset(); }
  void TearDown() override { fakecuda::reset(); }
};

// Each case: the calls in order, the trace lines, and a failure noted for the render exactly when
// something was logged.
TEST_P(CudaMemoryTest, CallsInOrderAndLogsEveryFailure) {
  const MemoryCase& mc = GetParam();
  for (const Failure& f : mc.failures) fakecuda::failNext(f.call, f.error);
  const size_t liveBefore = fakecuda::liveBuffers();
  // Must exist before the action, since it is the constructor that points the log at the file read
  // below.
  TraceCapture trace;
  const DeviceFailureWatch watch;
  mc.action();
  EXPECT_EQ(fakecuda::calls(), mc.calls);
  EXPECT_EQ(trace.lines(), mc.trace);
  // A fallback that worked logs nothing and so must not count as a failure either.
  EXPECT_EQ(watch.anyFailed(), !mc.trace.empty());
  // Catches leaks on the fallback paths too. The refused release passes null, so it strands no
  // buffer.
  EXPECT_EQ(fakecuda::liveBuffers(), liveBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, CudaMemoryTest, ::testing::ValuesIn(kMemoryCases), caseName<MemoryCase>);

TEST(PlanarPixelCuda, ThreePlanesWithoutBorderAllocatedAndReleasedInStreamOrder) {
  fakecuda::reset();
  {
    // The inner scope ends the buffer's life, so its releases are already recorded when the calls
    // are read.
    PlanarPixelCuda buffer(nullptr, 37, 23);
    EXPECT_EQ(buffer.width, 37);
    EXPECT_EQ(buffer.height, 23);
    EXPECT_EQ(buffer.border, 0);
    for (void* plane : buffer.plane) EXPECT_NE(plane, nullptr);
  }
  EXPECT_EQ(fakecuda::calls(), (Calls{"cudaMallocAsync", "cudaMallocAsync", "cudaMallocAsync",
                                      "cudaFreeAsync", "cudaFreeAsync", "cudaFreeAsync"}));
}

// A plane that cannot be had stays null; the buffer is built all the same and releases every
// plane, null or not.
TEST(PlanarPixelCuda, AFailedPlaneStaysNullAndIsStillReleased) {
  fakecuda::reset();
  // Refuses one call only: the first plane fails and the second is still allocated.
  fakecuda::failNext("cudaMallocAsync", kOutOfMemory);
  TraceCapture trace;
  {
    PlanarPixelCuda buffer(nullptr, 5, 3);
    EXPECT_EQ(buffer.plane[0], nullptr);
    EXPECT_NE(buffer.plane[1], nullptr);
  }
  EXPECT_EQ(trace.count("Failed to allocate CUDA memory! error = 2"), 1u);
  // Three allocations and three releases, the release of the null plane included.
  EXPECT_EQ(fakecuda::calls().size(), 6u);
  EXPECT_EQ(fakecuda::liveBuffers(), 0u);
}

TEST(PlanarPixelCuda, PlanesOf2To31ElementsAreRefused) {
  fakecuda::reset();
  // 65536 x 32768 is 2^31, one more than the largest 32-bit int. The refusal has to come before
  // any runtime call, hence the empty list.
  EXPECT_THROW(PlanarPixelCuda(nullptr, 65536, 32768), std::bad_alloc);
  EXPECT_TRUE(fakecuda::calls().empty());
}

}  // namespace
