// The process-wide kernel cache on a real device: one build per queue and kernel name, builds
// again after a failure, logs what failed, stays right when its queue handles are reused and when
// renders launch from several threads on one queue and on several queues.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "DeviceFailures.h"
#include "EngineReference.h"
#include "KernelCache.h"
#include "KernelSources.h"
#include "OpenClFaults.h"
#include "OpenClStages.h"
#include "OpenClTesting.h"

namespace {

// A kernel that writes its own global index, to see that a cached kernel really runs.
const char* const kIotaSource =
    R"(__kernel void iota(__global float* out) { out[get_global_id(0)] = (float)get_global_id(0); }
__kernel void twice(__global float* out) { out[get_global_id(0)] = 2.0f * (float)get_global_id(0); })";

class KernelCacheOpenCLTest : public ::testing::Test {
 protected:
  // Every test makes queues of its own, in contexts of their own: kernels cached for other tests'
  // queues never serve them.
  void SetUp() override { openclfaults::reset(); }

  // Runs `name` of kIotaSource from the cache over 8 items on the queue and reads the result.
  std::vector<float> runIota(const OpenClQueue& q, const char* name) {
    DeviceBuffer out(q, 8 * sizeof(float));
    cl_kernel kernel = getKernel(q.queue(), kIotaSource, name);
    EXPECT_NE(kernel, nullptr);
    const cl_mem mem = out.mem();
    const size_t global = 8;
    clSetKernelArg(kernel, 0, sizeof mem, &mem);
    clEnqueueNDRangeKernel(q.queue(), kernel, 1, nullptr, &global, nullptr, 0, nullptr, nullptr);
    std::vector<float> values(8);
    out.read(values.data(), values.size() * sizeof(float));
    return values;
  }

  OpenClQueue queue;
};

TEST_F(KernelCacheOpenCLTest, BuildsOncePerQueueAndKernelName) {
  REQUIRE_OPENCL(queue);
  cl_kernel first = getKernel(queue.queue(), kIotaSource, "iota");
  EXPECT_EQ(getKernel(queue.queue(), kIotaSource, "iota"), first);
  EXPECT_EQ(openclfaults::programBuilds(), 1);
  // One source, another of its names: built again for that name.
  EXPECT_NE(getKernel(queue.queue(), kIotaSource, "twice"), first);
  EXPECT_EQ(openclfaults::programBuilds(), 2);
  // A second queue builds its own.
  OpenClQueue other;
  EXPECT_NE(getKernel(other.queue(), kIotaSource, "iota"), first);
  EXPECT_EQ(openclfaults::programBuilds(), 3);
  EXPECT_EQ(runIota(other, "iota")[7], 7.0f);
  EXPECT_EQ(openclfaults::programBuilds(), 3);
}

TEST_F(KernelCacheOpenCLTest, FailedBuildIsLoggedWithItsBuildLogAndBuiltAgainNextTime) {
  REQUIRE_OPENCL(queue);
  const DeviceFailureWatch failures;
  {
    const LogCapture log;
    openclfaults::breakBuildOfSourceWith("__kernel void iota", 1);
    EXPECT_EQ(getKernel(queue.queue(), kIotaSource, "iota"), nullptr);
    const std::vector<std::string> lines = log.lines();
    const int failed = log.find("Couldn't build OpenCl program! error = -11");
    ASSERT_GE(failed, 0) << "log has " << lines.size() << " lines";
    ASSERT_LT(failed + 1, static_cast<int>(lines.size()));
    EXPECT_NE(lines[static_cast<size_t>(failed) + 1].find(openclfaults::kInjectedBuildError),
              std::string::npos)
        << lines[static_cast<size_t>(failed) + 1];
  }
  EXPECT_TRUE(failures.anyFailed());
  EXPECT_EQ(runIota(queue, "iota")[5], 5.0f);
  EXPECT_EQ(openclfaults::programBuilds(), 2);
}

TEST_F(KernelCacheOpenCLTest, EveryFailureOfTheBuildPathIsLogged) {
  REQUIRE_OPENCL(queue);
  const LogCapture log;
  const DeviceFailureWatch failures;
  EXPECT_EQ(getKernel(queue.queue(), kIotaSource, "absent"), nullptr);
  EXPECT_GE(log.find("Couldn't create OpenCl kernel! error = -46"), 0);
  EXPECT_EQ(getKernel(nullptr, kIotaSource, "iota"), nullptr);
  EXPECT_GE(log.find("Couldn't get opencl queue context! error = -36"), 0);
  EXPECT_EQ(fetchBuildLog(nullptr, nullptr), "Failure calling 'clGetContextInfo'.");
  EXPECT_TRUE(failures.anyFailed());
}

// A host may release a queue and get its handle value back for a new queue. In another context
// the cached kernel could not run there: the entry is dropped and the kernel built anew. In the
// same context the kernel is valid on every queue of it and is kept.
TEST_F(KernelCacheOpenCLTest, AQueueHandleReusedInAnotherContextBuildsAfresh) {
  REQUIRE_OPENCL(queue);
  OpenClQueue other;
  const void* handle = queue.queue();
  const KernelForLaunch first =
      opencl_testing::getKernelUnderHandle(handle, queue.queue(), kIotaSource, "iota");
  const KernelForLaunch again =
      opencl_testing::getKernelUnderHandle(handle, other.queue(), kIotaSource, "iota");
  EXPECT_EQ(openclfaults::programBuilds(), 2);
  ASSERT_NE(again.kernel, nullptr);
  cl_context context = nullptr;
  clGetKernelInfo(again.kernel, CL_KERNEL_CONTEXT, sizeof context, &context, nullptr);
  EXPECT_EQ(context, other.context());
  EXPECT_NE(first.kernel, again.kernel);
}

TEST_F(KernelCacheOpenCLTest, AQueueHandleReusedInTheSameContextKeepsItsKernel) {
  REQUIRE_OPENCL(queue);
  cl_int error = CL_SUCCESS;
  cl_command_queue second = clCreateCommandQueue(queue.context(), queue.device(), 0, &error);
  ASSERT_EQ(error, CL_SUCCESS);
  const void* handle = queue.queue();
  const KernelForLaunch first =
      opencl_testing::getKernelUnderHandle(handle, queue.queue(), kIotaSource, "iota");
  const KernelForLaunch again = opencl_testing::getKernelUnderHandle(handle, second, kIotaSource, "iota");
  EXPECT_EQ(first.kernel, again.kernel);
  EXPECT_EQ(openclfaults::programBuilds(), 1);
  clReleaseCommandQueue(second);
}

// The same through real releases: whatever handle the new queue gets, the kernel it runs belongs
// to its own context and gives the right values.
TEST_F(KernelCacheOpenCLTest, ReleasedAndRecreatedQueuesGetWorkingKernels) {
  for (int round = 0; round < 4; ++round) {
    OpenClQueue fresh;
    REQUIRE_OPENCL(fresh);
    EXPECT_EQ(runIota(fresh, "iota")[3], 3.0f) << "round " << round;
  }
  EXPECT_EQ(openclfaults::programBuilds(), 4);
}

// Launch functions from many threads at once, on one queue and on two: every result is right, and
// each queue builds each kernel once.
TEST_F(KernelCacheOpenCLTest, ConcurrentLaunchesOnOneAndOnSeveralQueues) {
  REQUIRE_OPENCL(queue);
  OpenClQueue other;
  const std::vector<float> encode = makeTable(262144, 1.0f);
  const float gain[3] = {0.5f, 1.0f, 2.0f};
  Planes input(61, 7, 0);
  input.fillRandom(8, 0.0f, 4.0f);
  Planes blurPlanes(61, 7, 0);
  blurPlanes.fillRandom(9, 0.0f, 4.0f);

  // One result computed alone, then many computed at once.
  auto gainOn = [&](const OpenClQueue& q) {
    DevicePlanes target(q, input), blur(q, blurPlanes);
    runProcessRGBAGainOpenCl(q.queue(), 61, 7, 0.75f, gain, encode.data(), blur.view(), target.view());
    return target.read();
  };
  const Planes expected = gainOn(queue);
  constexpr int kThreads = 8;
  std::vector<Planes> results(kThreads, Planes(61, 7, 0));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 4; ++round) results[static_cast<size_t>(t)] = gainOn(t % 2 ? other : queue);
    });
  for (auto& thread : threads) thread.join();
  for (const Planes& result : results) EXPECT_TRUE(sameBits(expected, result));
  EXPECT_EQ(openclfaults::programBuilds(), 2);
}

// A table buffer that cannot be created skips the launches that need it: the target keeps its
// values, the failure is logged and the render will not report success.
TEST_F(KernelCacheOpenCLTest, ARefusedTableSkipsItsLaunchAndLeavesTheTarget) {
  REQUIRE_OPENCL(queue);
  const LogCapture log;
  const DeviceFailureWatch failures;
  const std::vector<float> encode = makeTable(262144, 1.0f);
  const float gain[3] = {0.5f, 1.0f, 2.0f};
  Planes values(33, 5, 0);
  values.fillRandom(3, 0.0f, 4.0f);
  DevicePlanes target(queue, values), blur(queue, values);
  openclfaults::refuseBuffersOf(encode.size() * sizeof(float));
  runProcessRGBAGainOpenCl(queue.queue(), 33, 5, 1.0f, gain, encode.data(), blur.view(), target.view());
  EXPECT_EQ(openclfaults::buffersRefused(), 1);
  EXPECT_TRUE(sameBits(values, target.read()));
  EXPECT_GE(log.find("Couldn't allocate OpenCl device memory! error = -4"), 0);
  EXPECT_TRUE(failures.anyFailed());
}

}  // namespace
