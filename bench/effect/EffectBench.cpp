// Instance creation and whole-frame renders of the effect through the test host.
//
// Every frame benchmark times single renders step by step from inside (see FrameSteps.h): the
// plug-in's time apart from the host's pre-fill of the Output, for the 73- and 97-tap stocks at
// three frame sizes on 1 to 16 host threads. The triad measures the memory bandwidth in the same
// run, and repetitions are interleaved at random with the triad and with every other case, so that
// the noise of a shared machine spreads over all of them alike. The tables at the end give each
// step as a multiple of its memory floor.
//
// Several bundles can be compared in one run: --bundle label=path (repeatable); without it the
// bundle of this build is measured under the label "this".
#include <benchmark/benchmark.h>

#include <iostream>
#include <string>
#include <vector>

#include "IoSpace.h"
#include "StepTable.h"
#include "Triad.h"
#include "testhost/Session.h"
#include "testhost/TestChart.h"

namespace {

constexpr unsigned kMachineThreads = 16;
constexpr int kRendersPerRepetition = 2;
constexpr double kWeave = 0.5;
constexpr int kStocks[] = {0, 1};
constexpr unsigned kThreadCounts[] = {1, 2, 4, 8, 12, 15, 16};
struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{1920, 1080}, {3840, 2160}, {4608, 3164}};
// Flags added unless the command line sets them.
const char* const kDefaultFlags[] = {"--benchmark_repetitions=3",
                                     "--benchmark_enable_random_interleaving=true",
                                     "--benchmark_report_aggregates_only=true"};

struct Bundle {
  std::string label;
  std::string path;
};

StepTable gTable;

testhost::HostOptions withCpus(unsigned cpuCount) {
  testhost::HostOptions options;
  options.cpuCount = cpuCount;
  return options;
}

void BM_CreateInstance(benchmark::State& state) {
  testhost::Session session(EMULSIA_BUNDLE_PATH, withCpus(kMachineThreads));
  session.effect().describeInContext(kOfxImageEffectContextFilter);
  for (auto _ : state) {
    auto instance = session.effect().createInstance(kOfxImageEffectContextFilter);
    benchmark::DoNotOptimize(instance.get());
    instance->destroy();
  }
}
BENCHMARK(BM_CreateInstance)->Unit(benchmark::kMillisecond);

void triad(benchmark::State& state) {
  for (auto _ : state) {
    const double gbps = measureTriadGBps(kMachineThreads);
    gTable.addTriad(gbps);
    state.counters["GB/s"] = gbps;
    state.SetIterationTime(1.0 / gbps);
  }
}

// The first render of a session fills the host's memory pool; only the renders after it count.
void frame(benchmark::State& state, const Bundle& bundle, const FrameCase& frameCase) {
  testhost::Session session(bundle.path, withCpus(frameCase.threads));
  testhost::Instance& instance = session.instance();
  instance.setChoice("negStock", frameCase.negStock);
  instance.setParam("weave", kWeave);
  instance.setSourceImage(
      testhost::makeTestChart(frameCase.width, frameCase.height, linearToIoSpace(kIoSpaceKessa4Tamra4)));
  StepClock clock(frameCase.height);
  instance.setAbortPoll(clock.poll());
  const testhost::RenderRequest request(5.0);
  if (instance.render(request) != kOfxStatOK) state.SkipWithError("render failed");
  std::array<double, kStepCount> stepMs{};
  for (auto _ : state) {
    if (instance.render(request) != kOfxStatOK) state.SkipWithError("render failed");
    const StepTimes times = clock.timesOf(instance.lastRenderTiming());
    gTable.addRender(frameCase, times);
    for (int k = 0; k < kStepCount; ++k) stepMs[k] += times.steps[k].count();
    state.SetIterationTime(std::chrono::duration<double>(times.plugin).count());
  }
  for (int k = 0; k < kStepCount; ++k)
    state.counters[kStepNames[k]] = benchmark::Counter(stepMs[k], benchmark::Counter::kAvgIterations);
}

void registerFrames(const std::vector<Bundle>& bundles) {
  benchmark::RegisterBenchmark("Triad", triad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  for (const Bundle& bundle : bundles)
    for (int negStock : kStocks)
      for (const Size& size : kSizes)
        for (unsigned threads : kThreadCounts) {
          const FrameCase frameCase{bundle.label, negStock, size.width, size.height, threads};
          const std::string name = "Frame/" + bundle.label + "/negStock:" + std::to_string(negStock) + "/" +
                                   std::to_string(size.width) + "x" + std::to_string(size.height) +
                                   "/threads:" + std::to_string(threads);
          benchmark::RegisterBenchmark(name.c_str(), frame, bundle, frameCase)
              ->Iterations(kRendersPerRepetition)
              ->UseManualTime()
              ->Unit(benchmark::kMillisecond);
        }
}

// Takes out the --bundle arguments and adds the default flags the command line does not set.
std::vector<Bundle> parseBundles(std::vector<std::string>& args) {
  std::vector<Bundle> bundles;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const size_t equals = i + 1 < args.size() ? args[i + 1].find('=') : std::string::npos;
    if (args[i] == "--bundle" && equals != std::string::npos) {
      bundles.push_back({args[i + 1].substr(0, equals), args[i + 1].substr(equals + 1)});
      ++i;
    } else {
      rest.push_back(args[i]);
    }
  }
  for (const char* flag : kDefaultFlags) {
    const std::string name = std::string(flag).substr(0, std::string(flag).find('='));
    if (std::none_of(rest.begin(), rest.end(), [&](const std::string& a) { return a.rfind(name, 0) == 0; }))
      rest.push_back(flag);
  }
  args = rest;
  if (bundles.empty()) bundles.push_back({"this", EMULSIA_BUNDLE_PATH});
  return bundles;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  const std::vector<Bundle> bundles = parseBundles(args);
  std::vector<char*> argPointers;
  for (std::string& arg : args) argPointers.push_back(arg.data());
  int count = static_cast<int>(argPointers.size());
  benchmark::Initialize(&count, argPointers.data());
  if (benchmark::ReportUnrecognizedArguments(count, argPointers.data())) return 1;
  registerFrames(bundles);
  benchmark::RunSpecifiedBenchmarks();
  gTable.print(std::cout);
  benchmark::Shutdown();
  return 0;
}
