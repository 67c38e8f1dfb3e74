/*
 * Renders and loads the probe plugin through the test host and reads the outcome back from pixels,
 * host records and status codes. The early tests go through a session on a host with a chosen CPU
 * count, where the probe's pixels reveal the band and worker count behind each row. The exception
 * tests drive host, binary, effect and instance by hand instead, because a failure may strike at
 * load, before a session would have anything to render.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "testhost/Effect.h"
#include "testhost/Host.h"
#include "testhost/Image.h"
#include "testhost/PluginBinary.h"
#include "testhost/Session.h"

namespace {

testhost::HostOptions withCpus(unsigned cpuCount) {
  testhost::HostOptions options;
  options.cpuCount = cpuCount;
  return options;
}

// The base class needs its options in the initializer list, hence the helper that builds them from
// a CPU count.
class Probe : public testhost::Session {
 public:
  explicit Probe(unsigned cpuCount) : Session(PROBE_BUNDLE_PATH, withCpus(cpuCount)) {}
};

TEST(SupportLayer, RegistersTheFactoryRecord) {
  Probe probe(1);
  const OfxPlugin& plugin = probe.effect().plugin();
  EXPECT_STREQ(plugin.pluginIdentifier, "com.nolt.test.SupportProbe");
  EXPECT_EQ(plugin.pluginVersionMajor, 2u);
  EXPECT_EQ(plugin.pluginVersionMinor, 5u);
  EXPECT_EQ(probe.effect().descriptor().props().getString(kOfxPropLabel), "Probe");
}

// Workers: min(CPUs, min(width, 4096) x height / 4096), at least 1; bands of ceil(height / n) rows.
TEST(SupportLayer, SplitsTheWindowIntoBandsOfRows) {
  // For 16 CPUs and 256x100, 25600 / 4096 gives 6 workers and bands of 17 rows, the last covering
  // only rows 85 to 99. At 5000x37 the width counts as 4096, so 37 is cut to 16 workers; bands of
  // 3 rows then fill the window with 13 bands.
  struct Case {
    unsigned cpus;
    int width, height;
    int workers;
  } cases[] = {{1, 256, 100, 1}, {16, 256, 100, 6}, {16, 64, 10, 1}, {16, 5000, 37, 16}, {4, 4096, 90, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cpus << " cpus, " << c.width << "x" << c.height);
    // A new host for each case keeps the thread requests compared below free of those from earlier
    // cases.
    Probe probe(c.cpus);
    testhost::Instance& instance = probe.instance();
    instance.setSourceImage(testhost::Image(c.width, c.height));
    ASSERT_EQ(instance.render({}), kOfxStatOK);
    const int rows = (c.height + c.workers - 1) / c.workers;
    const testhost::Image& out = instance.outputImage();
    for (int y = 0; y < c.height; ++y) {
      // The last column shows that a band reaches the right edge of the window.
      const float* p = out.pixel(c.width - 1, y);
      ASSERT_EQ(p[0], static_cast<float>(y / rows * rows)) << "row " << y;
      ASSERT_EQ(p[1], static_cast<float>(std::min(c.height, (y / rows + 1) * rows))) << "row " << y;
      ASSERT_EQ(p[2], static_cast<float>(c.workers));
    }
    const std::vector<unsigned> requests = probe.host().threadRequests();
    if (c.workers > 1)
      EXPECT_EQ(requests, std::vector<unsigned>{static_cast<unsigned>(c.workers)});
    else
      EXPECT_TRUE(requests.empty());  // a single worker runs on the calling thread
  }
}

TEST(SupportLayer, AbortStopsTheRowsPolledAfterIt) {
  Probe probe(1);
  testhost::Instance& instance = probe.instance();
  instance.setSourceImage(testhost::Image(8, 20));
  // With one worker the probe polls once before each row, so poll 12 stops it before row 12. Rows
  // it never wrote read as NaN, and the render still reports OK.
  instance.setAbortPoll([](int poll) { return poll >= 12; });
  ASSERT_EQ(instance.render({}), kOfxStatOK);
  for (int y = 0; y < 20; ++y) EXPECT_EQ(std::isnan(instance.outputImage().pixel(0, y)[0]), y >= 12) << y;
}

// The failure is a PROBE_THROW value, action before the colon and kind after it; the status is
// what the host must receive.
struct ThrowCase {
  const char* failure;
  OfxStatus status;
};

void PrintTo(const ThrowCase& c, std::ostream* os) {
  *os << c.failure;
}

class ExceptionsBecomeStatuses : public testing::TestWithParam<ThrowCase> {
 protected:
  // Set before the test body loads the plugin, since load and describe can already throw; cleared
  // afterwards so later tests in the process run undisturbed.
  void SetUp() override { setenv("PROBE_THROW", GetParam().failure, 1); }
  void TearDown() override { unsetenv("PROBE_THROW"); }
};

TEST_P(ExceptionsBecomeStatuses, InEveryAction) {
  const ThrowCase& c = GetParam();
  const std::string action = std::string(c.failure).substr(0, std::string(c.failure).find(':'));
  testhost::Host host;
  auto binary = testhost::PluginBinary::load(PROBE_BUNDLE_PATH);
  ASSERT_TRUE(binary);
  OfxStatus status = kOfxStatOK;
  auto effect = host.loadEffect(*binary, 0, &status);
  // These two actions run inside loadEffect, so the status arrives through its out parameter and
  // there is no effect to continue with.
  if (action == "load" || action == "describe") {
    EXPECT_FALSE(effect);
    EXPECT_EQ(status, c.status);
    return;
  }
  ASSERT_TRUE(effect);
  OfxStatus result = effect->describeInContext(kOfxImageEffectContextFilter);
  std::unique_ptr<testhost::Instance> instance;
  if (action != "context") {
    // A throw in create leaves no instance and its status in result; otherwise the action under
    // test overwrites result.
    instance = effect->createInstance(kOfxImageEffectContextFilter, &result);
    if (instance) {
      instance->setSourceImage(testhost::Image(4, 4));
      if (action == "render") result = instance->render({});
      if (action == "identity") result = instance->isIdentity(0.0).status;
      if (action == "changed") result = instance->paramChanged("amount");
    }
  }
  EXPECT_EQ(result, c.status) << testhost::statusName(result);
  // The instance goes before its effect is unloaded.
  instance.reset();
  effect->unload();
}

INSTANTIATE_TEST_SUITE_P(SupportLayer, ExceptionsBecomeStatuses,
                         testing::Values(ThrowCase{"load:status", kOfxStatErrFormat},
                                         ThrowCase{"describe:badalloc", kOfxStatErrMemory},
                                         ThrowCase{"context:std", kOfxStatFailed},
                                         ThrowCase{"create:other", kOfxStatFailed},
                                         ThrowCase{"render:status", kOfxStatErrFormat},
                                         ThrowCase{"render:badalloc", kOfxStatErrMemory},
                                         ThrowCase{"render:std", kOfxStatFailed},
                                         ThrowCase{"identity:std", kOfxStatFailed},
                                         ThrowCase{"changed:badalloc", kOfxStatErrMemory}),
                         [](const testing::TestParamInfo<ThrowCase>& info) {
                           // Test names may not contain a colon, so "load:status" becomes
                           // "load_status". Every failure string must hold a colon, or the index
                           // would be npos.
                           std::string name = info.param.failure;
                           name[name.find(':')] = '_';
                           return name;
                         });

TEST(SupportLayer, HostWithoutARequiredSuiteFailsTheLoad) {
  testhost::HostOptions options;
  options.missingSuites = {"OfxMultiThreadSuite"};
  testhost::Host host(options);
  auto binary = testhost::PluginBinary::load(PROBE_BUNDLE_PATH);
  ASSERT_TRUE(binary);
  OfxStatus status = kOfxStatOK;
  EXPECT_FALSE(host.loadEffect(*binary, 0, &status));
  EXPECT_EQ(status, kOfxStatErrMissingHostFeature);
}

}  // namespace
