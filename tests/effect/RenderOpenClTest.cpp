// Whole renders on the test host's OpenCL queues (PoCL), against CPU renders of the same frames,
// with the kernel cache counted and OpenCL failures made to happen, through the built bundle. The
// executable defines the OpenCL entry points of the test seam, and the bundle binds to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ColorCurves.h"
#include "EffectFixture.h"
#include "IoSpace.h"
#include "OpenClFaults.h"
#include "testhost/Image.h"
#include "testhost/TestChart.h"

namespace {

// Columns at each side where the back ends may differ by more than rounding: on the CPU the
// filters read past the side edges from borders that hold the unfiltered edge pixels (the detail
// sharpen's and blur's 48, the halation's 12 and the grain's 7 taps of one side), on the GPU they
// clamp to the filtered edge column, and the gate weave's taps (4) read the CPU's border of
// pre-grain values where the GPU repeats the edge pixel; each later filter widens the band.
constexpr int kSideColumns = 48 + 48 + 12 + 7 + 4;
constexpr int kWidth = 2 * kSideColumns + 61;
constexpr int kHeight = 37;

struct Look {
  int negStock, printStock, space;
  double weave;
};

void setLook(testhost::Instance& instance, const Look& look) {
  instance.setChoice("negStock", look.negStock);
  instance.setChoice("printStock", look.printStock);
  instance.setChoice("colorSpaceTransform", look.space);
  instance.setParam("weave", look.weave);
  instance.setSourceImage(testhost::makeTestChart(kWidth, kHeight, linearToIoSpace(look.space)));
}

testhost::RenderRequest openClRequest(unsigned queue = 0) {
  testhost::RenderRequest request(7.0);
  request.backend = testhost::Backend::OpenCL;
  request.openCLQueue = queue;
  return request;
}

// The allowed difference of an Output value v between the back ends. Every stage agrees up to
// rounding (fused multiply-adds, the halation's reciprocals, the weave's float positions), but
// several stages then read 16-bit code-indexed tables, where a value on an entry boundary may read
// the neighbouring entry: in the code-value I/O spaces a few entries of 2^-16; in the scene-linear
// spaces, which leave through a log decode, as many of that decode's steps at v.
constexpr float kTableEntries = 8.0f;
constexpr float kCodeStep = 1.0f / 65535.0f;

float tolerance(int space, float v) {
  if (space == kIoSpaceKessa4Tamra4 || space == kIoSpaceKessa3Tamra3) return kTableEntries * kCodeStep;
  const float x = std::fabs(v);
  const float step = space == kIoSpaceLinearTamra4
                         ? kessa4Decode(kessa4Encode(x, kExposureIndex) + kCodeStep, kExposureIndex) - x
                         : kessa3Decode(kessa3Encode(x) + kCodeStep) - x;
  return kTableEntries * std::fabs(step);
}

// Near the top and bottom edges the weave's taps (3 each way, and the magnification of a frame this
// short moves them by up to two rows) read the CPU's border, which holds the pre-grain values,
// where the GPU repeats the edge row.
constexpr int kWeaveRows = 5;

// Alpha bit for bit everywhere; colour within the tolerance away from the side columns (and with
// weave the top and bottom rows), finite everywhere. The message names the first pixel that fails.
::testing::AssertionResult agrees(const testhost::Image& cpu, const testhost::Image& gpu, const Look& look) {
  for (int y = 0; y < cpu.height(); ++y)
    for (int x = 0; x < cpu.width(); ++x)
      for (int c = 0; c < 4; ++c) {
        const float e = cpu.pixel(x, y)[c];
        const float a = gpu.pixel(x, y)[c];
        const bool side = x < kSideColumns || x >= cpu.width() - kSideColumns;
        const bool weaveRow = look.weave > 0.0 && (y < kWeaveRows || y >= cpu.height() - kWeaveRows);
        const bool ok =
            c == 3 ? e == a
                   : (std::isfinite(a) && (side || weaveRow || std::fabs(a - e) <= tolerance(look.space, e)));
        if (!ok)
          return ::testing::AssertionFailure() << "first failing pixel (" << x << ", " << y << ") component "
                                               << c << ": CPU " << e << ", OpenCL " << a;
      }
  return ::testing::AssertionSuccess();
}

class RenderOpenCLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openclfaults::reset();
    instance().setParam("grain", 0.7);
    instance().setParam("halation", 0.8);
    instance().setParam("color", 0.9);
  }
  testhost::Instance& instance() { return fixture.instance(); }

  EffectFixture fixture;
};

TEST_F(RenderOpenCLTest, EveryLookStockAndSpaceMatchesTheCpuRender) {
  for (int negStock = 0; negStock < 4; ++negStock)
    for (int printStock = 0; printStock < 5; ++printStock)
      for (int space = 0; space < 4; ++space)
        for (double weave : {0.0, 0.5}) {
          SCOPED_TRACE(testing::Message() << "negStock " << negStock << " printStock " << printStock
                                          << " space " << space << " weave " << weave);
          setLook(instance(), {negStock, printStock, space, weave});
          ASSERT_EQ(instance().render(testhost::RenderRequest(7.0)), kOfxStatOK);
          const testhost::Image cpu = instance().outputImage();
          ASSERT_EQ(instance().render(openClRequest()), kOfxStatOK);
          ASSERT_TRUE(agrees(cpu, instance().outputImage(), {negStock, printStock, space, weave}));
        }
}

// Kernels used by a render with weave, an I/O space with an input table, and amounts below 1.
const std::multiset<std::string> kKernelsOfOneRender = {"ProcessConvertToPlanar",
                                                        "ApplyInvLUT",
                                                        "imfilter",
                                                        "Subtract",
                                                        "Blend",
                                                        "ApplyLUT",
                                                        "ProcessRGBAGain",
                                                        "ProcessDrivingNoise",
                                                        "ProcessFilterNoise",
                                                        "lanczos",
                                                        "ProcessConvertFromPlanarAlpha",
                                                        "Process3DLUT"};

std::multiset<std::string> kernelsCreated() {
  const std::vector<std::string> names = openclfaults::kernelsCreated();
  return {names.begin(), names.end()};
}

TEST_F(RenderOpenCLTest, EachQueueBuildsEachKernelOnce) {
  setLook(instance(), {1, 2, 1, 0.5});
  ASSERT_EQ(instance().render(openClRequest()), kOfxStatOK);
  EXPECT_EQ(kernelsCreated(), kKernelsOfOneRender);
  EXPECT_EQ(openclfaults::programBuilds(), static_cast<int>(kKernelsOfOneRender.size()));
  const testhost::Image first = instance().outputImage();

  ASSERT_EQ(instance().render(openClRequest()), kOfxStatOK);
  EXPECT_EQ(openclfaults::programBuilds(), static_cast<int>(kKernelsOfOneRender.size()));
  EXPECT_EQ(std::memcmp(first.data(), instance().outputImage().data(), first.byteCount()), 0);

  openclfaults::reset();
  ASSERT_EQ(instance().render(openClRequest(1)), kOfxStatOK);
  EXPECT_EQ(kernelsCreated(), kKernelsOfOneRender);
}

// The host releases its queue and context and opens new ones, whose queue handle may well be the
// old one's: the render builds its kernels for the new context and gives the same frame.
TEST_F(RenderOpenCLTest, AReleasedAndReopenedQueueRendersTheSameFrame) {
  setLook(instance(), {1, 2, 1, 0.5});
  ASSERT_EQ(instance().render(openClRequest()), kOfxStatOK);
  const testhost::Image first = instance().outputImage();
  const void* oldQueue = fixture.host().openCLQueue(0);
  fixture.host().reopenOpenCLQueue(0);
  std::printf("queue handle %s after reopening\n",
              fixture.host().openCLQueue(0) == oldQueue ? "reused" : "new");
  openclfaults::reset();
  ASSERT_EQ(instance().render(openClRequest()), kOfxStatOK);
  EXPECT_EQ(kernelsCreated(), kKernelsOfOneRender);
  EXPECT_EQ(std::memcmp(first.data(), instance().outputImage().data(), first.byteCount()), 0);
}

// A kernel that fails to build, or a plane that cannot be created, leaves a frame that must not be
// reported as good; the next render builds the kernel again and succeeds.
TEST_F(RenderOpenCLTest, FailedBuildsAndBuffersFailTheRenderAndTheNextRenderRecovers) {
  setLook(instance(), {1, 2, 1, 0.5});
  openclfaults::breakBuildOfSourceWith("__kernel void ProcessRGBAGain");
  EXPECT_EQ(instance().render(openClRequest()), kOfxStatFailed);
  openclfaults::reset();
  ASSERT_EQ(instance().render(openClRequest()), kOfxStatOK);
  EXPECT_EQ(kernelsCreated(), std::multiset<std::string>{"ProcessRGBAGain"});
  const testhost::Image good = instance().outputImage();

  openclfaults::refuseBuffersOf(static_cast<size_t>(kWidth) * kHeight * sizeof(float));
  EXPECT_EQ(instance().render(openClRequest()), kOfxStatFailed);
  EXPECT_EQ(openclfaults::buffersRefused(), 1);
  ASSERT_EQ(instance().render(openClRequest()), kOfxStatOK);
  EXPECT_EQ(std::memcmp(good.data(), instance().outputImage().data(), good.byteCount()), 0);
}

// The OpenCL paths address the images from their first pixel with the window's width: a window
// smaller than the frame would place the result wrongly, so it is refused before any buffer.
TEST_F(RenderOpenCLTest, AWindowSmallerThanTheFrameIsRefused) {
  setLook(instance(), {1, 2, 1, 0.0});
  testhost::RenderRequest request = openClRequest();
  request.window = OfxRectI{0, 0, kWidth - 1, kHeight};
  EXPECT_EQ(instance().render(request), kOfxStatErrUnsupported);
  EXPECT_EQ(openclfaults::programBuilds(), 0);
}

// Several instances render at once from several threads, on one queue and on two: every frame
// equals the one rendered alone, and each queue builds each kernel once.
TEST_F(RenderOpenCLTest, InstancesRenderingAtOnceOnOneAndOnSeveralQueues) {
  constexpr int kInstances = 6;
  const Look looks[kInstances] = {{1, 2, 1, 0.5}, {2, 0, 0, 0.0}, {3, 4, 2, 0.5},
                                  {0, 1, 3, 0.5}, {1, 3, 1, 0.0}, {2, 2, 0, 0.5}};
  std::vector<std::unique_ptr<testhost::Instance>> instances;
  std::vector<testhost::Image> alone;
  for (const Look& look : looks) {
    instances.push_back(fixture.effect().createInstance(kOfxImageEffectContextFilter));
    ASSERT_NE(instances.back(), nullptr);
    setLook(*instances.back(), look);
    ASSERT_EQ(instances.back()->render(openClRequest()), kOfxStatOK);
    alone.push_back(instances.back()->outputImage());
  }
  for (unsigned queues : {1u, 2u}) {
    SCOPED_TRACE(testing::Message() << queues << " queue(s)");
    std::vector<OfxStatus> status(kInstances, kOfxStatFailed);
    std::vector<testhost::Image> results(kInstances);
    std::vector<std::thread> threads;
    for (int i = 0; i < kInstances; ++i)
      threads.emplace_back([&, i] {
        status[i] = instances[i]->render(openClRequest(2 + static_cast<unsigned>(i) % queues));
        results[i] = instances[i]->outputImage();
      });
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kInstances; ++i) {
      ASSERT_EQ(status[i], kOfxStatOK);
      EXPECT_EQ(std::memcmp(alone[i].data(), results[i].data(), alone[i].byteCount()), 0) << "instance " << i;
    }
  }
  // Queue 0 built the kernels for the renders alone, queue 2 in the first round, and the second
  // round built queue 3's alone: three builds of each kernel in all.
  std::map<std::string, int> perName;
  for (const std::string& name : openclfaults::kernelsCreated()) ++perName[name];
  for (const auto& [name, count] : perName) EXPECT_EQ(count, 3) << name;
  for (auto& instance : instances) instance->destroy();
}

}  // namespace
