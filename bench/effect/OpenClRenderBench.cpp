// Whole-frame renders of the same frame on the host's CPU threads and on the host's OpenCL queue
// (PoCL on this machine's cores), through the test host and the built bundle, in one run so that
// the two times can be compared as a ratio. The first OpenCL render, which builds the kernels, is
// made before timing.
#include <benchmark/benchmark.h>

#include "IoSpace.h"
#include "testhost/Session.h"
#include "testhost/TestChart.h"

namespace {

void BM_WholeFrame(benchmark::State& state, testhost::Backend backend) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  testhost::HostOptions options;
  options.cpuCount = 16;
  testhost::Session session(EMULSIA_BUNDLE_PATH, options);
  testhost::Instance& instance = session.instance();
  instance.setParam("weave", 0.5);
  instance.setSourceImage(testhost::makeTestChart(width, height, linearToIoSpace(kIoSpaceKessa4Tamra4)));
  testhost::RenderRequest request(5.0);
  request.backend = backend;
  if (instance.render(request) != kOfxStatOK) state.SkipWithError("render failed");
  for (auto _ : state) {
    if (instance.render(request) != kOfxStatOK) state.SkipWithError("render failed");
  }
}
BENCHMARK_CAPTURE(BM_WholeFrame, cpu, testhost::Backend::CPU)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({4608, 3164})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WholeFrame, opencl, testhost::Backend::OpenCL)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({4608, 3164})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
