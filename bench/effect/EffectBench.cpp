// Instance creation and whole-frame renders of the effect through the test host.
//
// Per-step render times come from renders that the host aborts at the start of step k: the
// difference between "until step k+1" and "until step k" is the time of step k. The render polls
// abort once before each of its seven steps and once per row in the two conversions and the print
// look, which fixes the poll index at which each step starts.
#include <benchmark/benchmark.h>

#include "IoSpace.h"
#include "testhost/Session.h"
#include "testhost/TestChart.h"

namespace {

testhost::HostOptions withCpus(unsigned cpuCount) {
  testhost::HostOptions options;
  options.cpuCount = cpuCount;
  return options;
}

void BM_CreateInstance(benchmark::State& state) {
  testhost::Session session(EMULSIA_BUNDLE_PATH, withCpus(16));
  session.effect().describeInContext(kOfxImageEffectContextFilter);
  for (auto _ : state) {
    auto instance = session.effect().createInstance(kOfxImageEffectContextFilter);
    benchmark::DoNotOptimize(instance.get());
    instance->destroy();
  }
}
BENCHMARK(BM_CreateInstance)->Unit(benchmark::kMillisecond);

// Poll index at which step k (1..7) starts for a frame of the given height in I/O space 0;
// step 8 means the whole render.
int firstPollOfStep(int step, int height) {
  if (step <= 1) return 0;
  if (step <= 6) return step - 1 + height;
  if (step == 7) return 6 + 2 * height;
  return -1;
}

void BM_RenderUntilStep(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const int step = static_cast<int>(state.range(2));
  testhost::Session session(EMULSIA_BUNDLE_PATH, withCpus(16));
  testhost::Instance* instance = &session.instance();
  instance->setParam("weave", 0.5);
  instance->setSourceImage(testhost::makeTestChart(width, height, linearToIoSpace(kIoSpaceKessa4Tamra4)));
  const int abortFrom = firstPollOfStep(step, height);
  instance->setAbortPoll([abortFrom](int poll) { return abortFrom >= 0 && poll >= abortFrom; });
  testhost::RenderRequest request;
  request.time = 5.0;
  for (auto _ : state) {
    if (instance->render(request) != kOfxStatOK) state.SkipWithError("render failed");
  }
}
BENCHMARK(BM_RenderUntilStep)
    ->ArgNames({"w", "h", "step"})
    ->ArgsProduct({{1920}, {1080}, {1, 2, 3, 4, 5, 6, 7, 8}})
    ->ArgsProduct({{4608}, {3164}, {1, 2, 3, 4, 5, 6, 7, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
