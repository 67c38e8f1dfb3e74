/*
 * Checks the host's thread, memory, image memory and message suites, and which suites it agrees to
 * hand out. The tests call through the fetched function tables like a plug-in, then compare the
 * answers with what the Host object recorded: thread requests, block counts or messages. Worker
 * functions get their shared state through the void pointer that multiThread passes on, so that
 * state has to cope with several threads writing at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ofxImageEffect.h"
#include "testhost/Host.h"

namespace {

using testhost::Host;
using testhost::HostOptions;

// The cast is unchecked, so Suite must be the struct that belongs to the name, and the host must
// offer version 1 of it because the result is dereferenced.
template <typename Suite>
const Suite& suite(const Host& host, const char* name) {
  return *static_cast<const Suite*>(host.fetchSuite(name, 1));
}

struct Visit {
  unsigned index;
  unsigned max;
  unsigned reportedIndex;
  int spawned;
  std::thread::id thread;
};

// One object shared by the workers of a run; the mutex guards the vector, since they append to it
// concurrently.
struct Visits {
  const OfxMultiThreadSuiteV1* threads;
  std::mutex mutex;
  std::vector<Visit> all;
};

void recordVisit(unsigned int index, unsigned int max, void* arg) {
  auto& visits = *static_cast<Visits*>(arg);
  // 99 lies outside the tested thread counts, which end at 16, so an index the suite failed to
  // write shows up as a mismatch.
  unsigned reported = 99;
  visits.threads->multiThreadIndex(&reported);
  int spawned = visits.threads->multiThreadIsSpawnedThread();
  std::lock_guard<std::mutex> lock(visits.mutex);
  visits.all.push_back({index, max, reported, spawned, std::this_thread::get_id()});
}

class ThreadSuiteTest : public ::testing::TestWithParam<unsigned> {
 protected:
  Host host_;
  const OfxMultiThreadSuiteV1& threads_ = suite<OfxMultiThreadSuiteV1>(host_, kOfxMultiThreadSuite);
};

TEST_P(ThreadSuiteTest, RunsEveryIndexOnceOnItsOwnThread) {
  unsigned count = GetParam();
  Visits visits{&threads_, {}, {}};
  // The visits are read below without the lock, which relies on multiThread returning after its
  // workers have finished.
  ASSERT_EQ(threads_.multiThread(recordVisit, count, &visits), kOfxStatOK);
  std::set<unsigned> indices;
  std::set<std::thread::id> threadIds;
  for (const Visit& visit : visits.all) {
    indices.insert(visit.index);
    threadIds.insert(visit.thread);
    EXPECT_EQ(visit.max, count);
    EXPECT_EQ(visit.reportedIndex, visit.index);
    EXPECT_EQ(visit.spawned, 1);
  }
  EXPECT_EQ(visits.all.size(), count);
  EXPECT_EQ(indices.size(), count);
  // Together with the size of the visit list, the two sets rule out repeats: for a count of 5,
  // five visits with five indices and five thread ids. An id may be reused once its thread has
  // been joined, so the host must not join a worker before the others have started.
  EXPECT_EQ(threadIds.size(), count);
  EXPECT_EQ(host_.threadRequests(), std::vector<unsigned>{count});
}

INSTANTIATE_TEST_SUITE_P(Counts, ThreadSuiteTest, ::testing::Values(1u, 2u, 5u, 16u));

struct Nesting {
  const OfxMultiThreadSuiteV1* threads;
  std::atomic<int> refused{0};
};

void nestAnotherRun(unsigned int, unsigned int, void* arg) {
  auto& nesting = *static_cast<Nesting*>(arg);
  // A worker asks for a further run from inside a run and counts the refusal. The counter is
  // atomic because the three outer workers raise it in parallel, giving 3 in the test below.
  if (nesting.threads->multiThread(nestAnotherRun, 2, arg) == kOfxStatErrExists) ++nesting.refused;
}

TEST(ThreadSuite, CallerThreadIsNotSpawnedAndNestingIsRefused) {
  Host host;
  const auto& threads = suite<OfxMultiThreadSuiteV1>(host, kOfxMultiThreadSuite);
  unsigned index = 99;
  EXPECT_EQ(threads.multiThreadIndex(&index), kOfxStatOK);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(threads.multiThreadIsSpawnedThread(), 0);
  Nesting nesting{&threads};
  EXPECT_EQ(threads.multiThread(nestAnotherRun, 3, &nesting), kOfxStatOK);
  EXPECT_EQ(nesting.refused.load(), 3);
}

TEST(ThreadSuite, CpuCountIsTheTestsChoice) {
  HostOptions options;
  options.cpuCount = 3;
  Host host(options);
  const auto& threads = suite<OfxMultiThreadSuiteV1>(host, kOfxMultiThreadSuite);
  unsigned count = 0;
  EXPECT_EQ(threads.multiThreadNumCPUs(&count), kOfxStatOK);
  EXPECT_EQ(count, 3u);
  // Changing the count after the suite was fetched must show through the same suite reference.
  host.setCpuCount(11);
  threads.multiThreadNumCPUs(&count);
  EXPECT_EQ(count, 11u);
}

TEST(ThreadSuite, MutexCreatedLockedBlocksOthersUntilUnlocked) {
  Host host;
  const auto& threads = suite<OfxMultiThreadSuiteV1>(host, kOfxMultiThreadSuite);
  OfxMutexHandle mutex = nullptr;
  ASSERT_EQ(threads.mutexCreate(&mutex, 1), kOfxStatOK);
  OfxStatus whileLocked = kOfxStatOK;
  // The lock count of 1 leaves the creating thread holding the mutex, so the attempt has to come
  // from another thread; a try by the owner would test re-entry instead. Joining at once makes the
  // result readable on the next line.
  std::thread([&] { whileLocked = threads.mutexTryLock(mutex); }).join();
  EXPECT_EQ(whileLocked, kOfxStatFailed);
  EXPECT_EQ(threads.mutexUnLock(mutex), kOfxStatOK);
  OfxStatus afterUnlock = kOfxStatFailed;
  std::thread([&] {
    afterUnlock = threads.mutexTryLock(mutex);
    // The unlock has to happen on the thread that took the lock, and before the mutex is
    // destroyed.
    threads.mutexUnLock(mutex);
  }).join();
  EXPECT_EQ(afterUnlock, kOfxStatOK);
  EXPECT_EQ(threads.mutexDestroy(mutex), kOfxStatOK);
}

TEST(ImageMemory, EveryBlockIsCountedUntilFreedAndUnlocked) {
  Host host;
  const auto& effects = suite<OfxImageEffectSuiteV1>(host, kOfxImageEffectSuite);
  OfxImageMemoryHandle first = nullptr, second = nullptr;
  void* data = nullptr;
  ASSERT_EQ(effects.imageMemoryAlloc(nullptr, 100, &first), kOfxStatOK);
  ASSERT_EQ(effects.imageMemoryAlloc(nullptr, 200, &second), kOfxStatOK);
  ASSERT_EQ(effects.imageMemoryLock(first, &data), kOfxStatOK);
  EXPECT_NE(data, nullptr);
  EXPECT_NE(data, static_cast<void*>(first));
  testhost::MemoryStats stats = host.imageMemoryStats();
  EXPECT_EQ(stats.liveBlocks, 2);
  EXPECT_EQ(stats.lockedBlocks, 1);
  EXPECT_EQ(effects.imageMemoryUnlock(first), kOfxStatOK);
  // The single lock is already released, so a second unlock has nothing to undo and is reported as
  // an error.
  EXPECT_EQ(effects.imageMemoryUnlock(first), kOfxStatErrBadHandle);
  EXPECT_EQ(effects.imageMemoryFree(first), kOfxStatOK);
  EXPECT_EQ(effects.imageMemoryFree(second), kOfxStatOK);
  EXPECT_EQ(effects.imageMemoryFree(second), kOfxStatErrBadHandle);
  stats = host.imageMemoryStats();
  EXPECT_EQ(stats.liveBlocks, 0);
  EXPECT_EQ(stats.lockedBlocks, 0);
  // Counts allocations over the host's lifetime, so unlike the live count it does not drop when
  // blocks are freed.
  EXPECT_EQ(stats.allocations, 2);
}

TEST(MemorySuite, BlocksAreCountedUntilFreed) {
  Host host;
  const auto& memory = suite<OfxMemorySuiteV1>(host, kOfxMemorySuite);
  void* data = nullptr;
  ASSERT_EQ(memory.memoryAlloc(nullptr, 64, &data), kOfxStatOK);
  EXPECT_EQ(host.memoryStats().liveBlocks, 1);
  EXPECT_EQ(memory.memoryFree(data), kOfxStatOK);
  EXPECT_EQ(memory.memoryFree(data), kOfxStatErrBadHandle);
  EXPECT_EQ(host.memoryStats().liveBlocks, 0);
}

TEST(MessageSuite, MessagesAreFormattedAndRecorded) {
  Host host;
  const auto& messages = suite<OfxMessageSuiteV1>(host, kOfxMessageSuite);
  EXPECT_EQ(messages.message(nullptr, kOfxMessageError, "id7", "value %d of %s", 3, "x"), kOfxStatOK);
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].type, kOfxMessageError);
  EXPECT_EQ(host.messages()[0].id, "id7");
  EXPECT_EQ(host.messages()[0].text, "value 3 of x");
}

TEST(FetchSuite, OffersTheVersionOneSuitesExceptTheMissingOnes) {
  HostOptions options;
  options.missingSuites = {kOfxMessageSuite};
  Host host(options);
  for (const char* name :
       {kOfxPropertySuite, kOfxImageEffectSuite, kOfxParameterSuite, kOfxMemorySuite, kOfxMultiThreadSuite}) {
    EXPECT_NE(host.ofxHost()->fetchSuite(host.ofxHost()->host, name, 1), nullptr) << name;
    EXPECT_EQ(host.ofxHost()->fetchSuite(host.ofxHost()->host, name, 2), nullptr) << name;
  }
  // Version 1 would normally be offered; the null comes from listing the suite as missing in the
  // options.
  EXPECT_EQ(host.ofxHost()->fetchSuite(host.ofxHost()->host, kOfxMessageSuite, 1), nullptr);
  EXPECT_EQ(host.properties().getString(kOfxPropName), "com.nolt.testhost");
}

}  // namespace
