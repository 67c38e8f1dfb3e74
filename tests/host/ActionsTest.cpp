/*
 * Drives the probe plug-in through the test host and checks what comes back: descriptors,
 * statuses, pixels, log messages and resource counts. Fixtures built on ProbeTest share one loaded
 * binary per suite, while each of their tests gets its own Host and Effect and makes instances
 * from that effect. The abort and missing-feature tests build their own Host, because they vary
 * its options. Expected values such as an identity time of 4.5 or three written rows mirror the
 * arithmetic in the probe, so both sides have to change together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ofxGPURender.h"
#include "testhost/Effect.h"
#include "testhost/Host.h"
#include "testhost/PluginBinary.h"

namespace {

using testhost::Backend;
using testhost::Host;
using testhost::HostOptions;
using testhost::Image;
using testhost::Instance;
using testhost::RenderRequest;

// Index of "skip" among the options of "mode"; it has to follow the order in which the plug-in
// defines them, "copy" being 0.
constexpr int kModeSkip = 1;

// Colours differ from pixel to pixel, so shifted or swapped rows show up in a comparison: pixel
// (2, 3) is about {0.2, 0.6, 0.5, 0.75}. The values are finite, so a copied pixel can't be
// mistaken for an unwritten NaN one.
Image gradient(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.set(x, y, {0.1f * x, 0.2f * y, 0.5f, 0.75f});
  }
  return image;
}

// Judges a row by the red value at x = 0 alone. That is enough because the plug-in writes a row
// from its left edge or not at all. The bounds must include x = 0.
int writtenRows(const Image& image) {
  int rows = 0;
  for (int y = image.bounds().y1; y < image.bounds().y2; ++y) rows += std::isnan(image.at(0, y)[0]) ? 0 : 1;
  return rows;
}

bool allNaN(const Image& image) {
  return writtenRows(image) == 0;
}

// Compares floats exactly, which works because the plug-in does the same single float
// multiplication. Alpha is expected unscaled. An unwritten pixel fails, since NaN equals nothing.
// The loops count from 0, so the source has to start at the origin. A failed ASSERT leaves only
// this helper; the calling test goes on.
void expectScaled(const Image& output, const Image& source, float gain) {
  ASSERT_TRUE(testhost::sameRect(output.bounds(), source.bounds()));
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      testhost::RGBA in = source.at(x, y);
      ASSERT_EQ(output.at(x, y), (testhost::RGBA{in[0] * gain, in[1] * gain, in[2] * gain, in[3]}))
          << x << "," << y;
    }
  }
}

class ProbeTest : public ::testing::Test {
 protected:
  // Loading happens once per suite. The static raw pointer takes ownership through release(), and
  // TearDownTestSuite gives it back after the suite's last test.
  static void SetUpTestSuite() {
    std::string error;
    binary_ = testhost::PluginBinary::load(PROBE_BUNDLE, &error).release();
    ASSERT_NE(binary_, nullptr) << error;
  }
  static void TearDownTestSuite() { delete binary_; }

  explicit ProbeTest(HostOptions options = {}) : host_(std::move(options)) {}

  // Runs before every test body, so a plug-in that doesn't load fails here with the status by
  // name, and the tests can use effect_ without checking it.
  void SetUp() override {
    OfxStatus status = kOfxStatFailed;
    effect_ = host_.loadEffect(*binary_, 0, &status);
    ASSERT_NE(effect_, nullptr) << testhost::statusName(status);
  }

  // The probe has no branch for instance creation, so kOfxStatReplyDefault, the fallback of its
  // mainEntry, is the expected status here and not kOfxStatOK.
  std::unique_ptr<Instance> newInstance(const std::string& context = kOfxImageEffectContextFilter) {
    OfxStatus status = kOfxStatFailed;
    auto instance = effect_->createInstance(context, &status);
    EXPECT_EQ(status, kOfxStatReplyDefault);
    return instance;
  }

  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& message : host_.messages()) texts.push_back(message.text);
    return texts;
  }

  static testhost::PluginBinary* binary_;
  // Declared before effect_, so the effect is destroyed first, while the host that loaded it still
  // exists.
  Host host_;
  std::unique_ptr<testhost::Effect> effect_;
};

testhost::PluginBinary* ProbeTest::binary_ = nullptr;

// The probe sets the label but not the short label, so the pair shows that the host tells values
// written by the plug-in from the rest.
TEST_F(ProbeTest, EffectDescriptionReadsBack) {
  const testhost::PropertySet& props = effect_->descriptor().props();
  EXPECT_EQ(props.getString(kOfxPropLabel), "Probe");
  EXPECT_TRUE(props.writtenByPlugin(kOfxPropLabel));
  EXPECT_FALSE(props.writtenByPlugin(kOfxPropShortLabel));
  EXPECT_EQ(props.strings(kOfxImageEffectPropSupportedContexts),
            (std::vector<std::string>{kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}));
  EXPECT_EQ(props.getString(kOfxPluginPropFilePath), PROBE_BUNDLE);
}

class ContextTest : public ProbeTest, public ::testing::WithParamInterface<const char*> {};

// The lists are compared in order, so they follow describeInContext in the plug-in: the page
// "Controls" comes first because it is defined before "gain" and "mode".
TEST_P(ContextTest, ClipsParamsAndPageReadBackPerContext) {
  ASSERT_EQ(effect_->describeInContext(GetParam()), kOfxStatOK);
  const testhost::EffectNode& context = effect_->contextDescriptor(GetParam());
  EXPECT_EQ(context.clipNames(), (std::vector<std::string>{"Source", "Output"}));
  EXPECT_EQ(context.clipProps("Output").strings(kOfxImageEffectPropSupportedComponents),
            (std::vector<std::string>{kOfxImageComponentRGBA, kOfxImageComponentAlpha}));
  EXPECT_EQ(context.paramNames(), (std::vector<std::string>{"Controls", "gain", "mode"}));
  EXPECT_EQ(context.pageChildren("Controls"), (std::vector<std::string>{"gain", "mode"}));
  EXPECT_EQ(context.paramProps("gain").getDouble(kOfxParamPropDefault), 1.0);
  EXPECT_EQ(context.paramProps("mode").strings(kOfxParamPropChoiceOption),
            (std::vector<std::string>{"copy", "skip"}));
}

INSTANTIATE_TEST_SUITE_P(Contexts, ContextTest,
                         ::testing::Values(kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral));

// The instance data stays null because the probe never sets it, and the gain of 1.0 is the default
// given in describeInContext.
TEST_F(ProbeTest, InstanceCarriesTheHostsInstanceProperties) {
  auto instance = newInstance(kOfxImageEffectContextGeneral);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->props().getString(kOfxImageEffectPropContext), kOfxImageEffectContextGeneral);
  EXPECT_EQ(instance->props().getInt(kOfxPropIsInteractive), 0);
  EXPECT_EQ(instance->props().getPointer(kOfxPropInstanceData), nullptr);
  EXPECT_EQ(instance->node().clipProps("Source").getInt(kOfxImageClipPropConnected), 1);
  EXPECT_EQ(instance->node().clipProps("Output").getString(kOfxImageEffectPropPixelDepth), kOfxBitDepthFloat);
  EXPECT_EQ(instance->paramValue("gain"), 1.0);
  EXPECT_EQ(instance->destroy(), kOfxStatReplyDefault);
}

// Gain keys map a time to a value. When the plug-in reports no identity, the clip is expected to
// be empty and the time to be the one asked for.
struct IdentityCase {
  std::map<double, double> gainKeys;
  double time;
  OfxStatus status;
  std::string clip;
  double identityTime;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter in test
// output.
void PrintTo(const IdentityCase& c, std::ostream* os) {
  *os << "gain keys " << c.gainKeys.size() << " at " << c.time;
}

class IdentityTest : public ProbeTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(IdentityTest, StatusAndOutArgumentsComeBack) {
  auto instance = newInstance();
  instance->setParamKeys("gain", GetParam().gainKeys);
  testhost::IdentityResult result = instance->isIdentity(GetParam().time);
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_EQ(result.clip, GetParam().clip);
  EXPECT_EQ(result.time, GetParam().identityTime);
}

// In the first case the only key gives 1.0 at time 4, and the plug-in adds 0.5, hence 4.5. In the
// second, time 12 lies past the last key, so the gain is 2.0 and there is no identity. In the
// third, time 2 lies before the first key, whose 1.0 applies, hence 2.5.
INSTANTIATE_TEST_SUITE_P(
    Gains, IdentityTest,
    ::testing::Values(IdentityCase{{{0.0, 1.0}}, 4.0, kOfxStatOK, "Source", 4.5},
                      IdentityCase{{{0.0, 1.0}, {10.0, 2.0}}, 12.0, kOfxStatReplyDefault, "", 12.0},
                      IdentityCase{{{5.0, 1.0}, {10.0, 2.0}}, 2.0, kOfxStatOK, "Source", 2.5}));

// Setting the choice and telling the plug-in are separate steps; "gain" is switched off or on in
// the paramChanged call. A change of "gain" itself gets the default reply, as the plug-in reacts
// to "mode" alone.
TEST_F(ProbeTest, ParamChangeReachesThePluginWhichDisablesAParam) {
  auto instance = newInstance();
  instance->setChoice("mode", kModeSkip);
  EXPECT_EQ(instance->paramChanged("mode"), kOfxStatOK);
  EXPECT_EQ(instance->node().paramProps("gain").getInt(kOfxParamPropEnabled), 0);
  instance->setChoice("mode", 0);
  EXPECT_EQ(instance->paramChanged("mode"), kOfxStatOK);
  EXPECT_EQ(instance->node().paramProps("gain").getInt(kOfxParamPropEnabled), 1);
  EXPECT_EQ(instance->paramChanged("gain"), kOfxStatReplyDefault);
}

// A choice can't be set as a double, nor a double as a choice, and an undefined name is refused in
// the same way.
TEST_F(ProbeTest, WrongParamKindIsRefused) {
  auto instance = newInstance();
  EXPECT_THROW(instance->setParam("mode", 1.0), std::invalid_argument);
  EXPECT_THROW(instance->setChoice("gain", 1), std::invalid_argument);
  EXPECT_THROW(instance->setParam("nothing", 1.0), std::invalid_argument);
}

// The message is the exact line the plug-in logs at the start of its render, so it has to match
// the format string there.
struct BackendCase {
  Backend backend;
  const char* message;
};

void PrintTo(const BackendCase& c, std::ostream* os) {
  *os << c.message;
}

class BackendTest : public ProbeTest, public ::testing::WithParamInterface<BackendCase> {};

// The same pixels are expected from each backend; only the logged flags tell which one was asked
// for. The log line is the last message because the plug-in logs nothing after it in a render.
TEST_P(BackendTest, RenderSeesTheBackendAndItsImages) {
  auto instance = newInstance();
  Image source = gradient(13, 9);
  instance->setSourceImage(source);
  EXPECT_EQ(instance->render(RenderRequest{0.0, std::nullopt, GetParam().backend}), kOfxStatOK);
  expectScaled(instance->outputImage(), source, 1.0f);
  EXPECT_EQ(instance->outstandingImages(), 0);
  EXPECT_EQ(host_.imageMemoryStats().liveBlocks, 0);
  EXPECT_EQ(host_.imageMemoryStats().lockedBlocks, 0);
  // The plug-in takes one scratch block per render, and this test renders once.
  EXPECT_EQ(host_.imageMemoryStats().allocations, 1);
  EXPECT_EQ(messageTexts().back(), GetParam().message);
}

// In skip mode the plug-in fetches both images but writes neither, so the NaN the host filled the
// Output with must still be there.
TEST_P(BackendTest, OutputIsNaNWhereThePluginWroteNothing) {
  auto instance = newInstance();
  instance->setSourceImage(gradient(5, 4));
  instance->setChoice("mode", kModeSkip);
  ASSERT_EQ(instance->render(RenderRequest{0.0, std::nullopt, GetParam().backend}), kOfxStatOK);
  EXPECT_TRUE(allNaN(instance->outputImage()));
}

TEST_P(BackendTest, KeptOutputStaysAsTheTestLeftIt) {
  auto instance = newInstance();
  instance->setSourceImage(gradient(5, 4));
  Image pattern = gradient(5, 4);
  // Makes the pattern differ from the source, which is otherwise the same gradient, so an Output
  // copied from Source would fail the comparison.
  pattern.set(2, 3, {9.0f, 8.0f, 7.0f, 6.0f});
  instance->setOutputImage(pattern);
  instance->setChoice("mode", kModeSkip);
  RenderRequest request{0.0, std::nullopt, GetParam().backend, testhost::OutputFill::Keep};
  ASSERT_EQ(instance->render(request), kOfxStatOK);
  expectScaled(instance->outputImage(), pattern, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendTest,
                         ::testing::Values(BackendCase{Backend::CPU, "render opencl=0 cuda=0 queue=0"},
                                           BackendCase{Backend::CUDA, "render opencl=0 cuda=1 queue=0"},
                                           BackendCase{Backend::OpenCL, "render opencl=1 cuda=0 queue=1"}));

// Keys hold their value until the next one: at time 5 the gain is still 0.5, not an interpolated
// 1.25. At 12, past the last key, it stays 2.0.
TEST_F(ProbeTest, GainIsReadAtTheRenderTime) {
  auto instance = newInstance();
  Image source = gradient(6, 3);
  instance->setSourceImage(source);
  instance->setParamKeys("gain", {{0.0, 0.5}, {10.0, 2.0}});
  for (auto [time, gain] : {std::pair{5.0, 0.5f}, std::pair{12.0, 2.0f}}) {
    ASSERT_EQ(instance->render(RenderRequest{time}), kOfxStatOK);
    expectScaled(instance->outputImage(), source, gain);
  }
}

TEST_F(ProbeTest, PluginAddressesRowsThroughTheRowBytes) {
  auto instance = newInstance();
  Image source = gradient(7, 5);
  instance->setSourceImage(source);
  // Padding alone, reversed rows alone, then both together. The visible pixels must match each
  // time, and the bytes between rows must stay untouched.
  for (const testhost::ImageLayout layout :
       {testhost::ImageLayout{12, false}, testhost::ImageLayout{0, true}, testhost::ImageLayout{4, true}}) {
    SCOPED_TRACE(testing::Message() << "padding " << layout.rowPadding << ", top row first "
                                    << layout.topRowFirst);
    RenderRequest request;
    request.layout = layout;
    ASSERT_EQ(instance->render(request), kOfxStatOK);
    expectScaled(instance->outputImage(), source, 1.0f);
    EXPECT_TRUE(instance->rowPaddingIntact());
  }
}

// Described as packed while stored padded, the Output's rows land on the padding.
TEST_F(ProbeTest, WritesBetweenLaidOutRowsAreSeen) {
  auto instance = newInstance();
  instance->setSourceImage(gradient(7, 5));
  testhost::PropertySet packed;
  // Seven RGBA float pixels of 16 bytes make 112 bytes, the row length without padding. The
  // plug-in's second row then starts at byte 112, where the padding after the first stored row
  // begins.
  packed.setInt(kOfxImagePropRowBytes, 7 * 16);
  instance->setImageOverrides("Output", packed);
  RenderRequest request;
  request.layout.rowPadding = 16;
  ASSERT_EQ(instance->render(request), kOfxStatOK);
  EXPECT_FALSE(instance->rowPaddingIntact());
}

// The host turns this request down with an exception, not with a render status.
TEST_F(ProbeTest, OpenCLImagesCannotBeLaidOut) {
  auto instance = newInstance();
  instance->setSourceImage(gradient(3, 2));
  RenderRequest request{0.0, std::nullopt, Backend::OpenCL};
  request.layout.topRowFirst = true;
  EXPECT_THROW(instance->render(request), std::invalid_argument);
}

class UnavailableSourceTest : public ProbeTest, public ::testing::WithParamInterface<bool> {};

// With true the Source is disconnected; with false it stays connected but has no image. Either way
// the plug-in's fetch fails and it skips the copy, yet it still returns OK and releases the Output
// it fetched first, which is why no image is outstanding.
TEST_P(UnavailableSourceTest, ImageFetchFailsAndOutputStaysNaN) {
  auto instance = newInstance();
  instance->setSourceImage(gradient(5, 4));
  if (GetParam()) {
    instance->setClipConnected("Source", false);
  } else {
    instance->setClipHasImage("Source", false);
  }
  ASSERT_EQ(instance->render(RenderRequest{}), kOfxStatOK);
  EXPECT_TRUE(allNaN(instance->outputImage()));
  EXPECT_EQ(instance->outstandingImages(), 0);
}

INSTANTIATE_TEST_SUITE_P(DisconnectedOrWithoutImage, UnavailableSourceTest, ::testing::Bool());

class AbortTest : public ::testing::TestWithParam<unsigned> {};

// The image has ten rows and the plug-in polls once per row before writing it. Polls 0, 1 and 2
// pass, so three rows are written; the other seven are skipped but still polled, which makes ten.
// With four threads it isn't fixed which rows those are, so only their number is checked.
TEST_P(AbortTest, PollsAfterTheChosenOneReportAbort) {
  std::string error;
  auto binary = testhost::PluginBinary::load(PROBE_FILE, &error);
  HostOptions options;
  options.cpuCount = GetParam();
  Host host(options);
  auto effect = host.loadEffect(*binary);
  auto instance = effect->createInstance(kOfxImageEffectContextFilter);
  instance->setSourceImage(gradient(4, 10));
  instance->setAbortPoll([](int poll) { return poll >= 3; });
  ASSERT_EQ(instance->render(RenderRequest{}), kOfxStatOK);
  EXPECT_EQ(writtenRows(instance->outputImage()), 3);
  EXPECT_EQ(instance->abortPolls(), 10);
  EXPECT_EQ(host.threadRequests(), std::vector<unsigned>{GetParam()});

  // The second render starts from a fresh NaN Output; otherwise the three rows of the first one
  // would still be counted.
  instance->setAbort(true);
  ASSERT_EQ(instance->render(RenderRequest{}), kOfxStatOK);
  EXPECT_EQ(writtenRows(instance->outputImage()), 0);
}

INSTANTIATE_TEST_SUITE_P(CpuCounts, AbortTest, ::testing::Values(1u, 4u));

struct MissingCase {
  std::set<std::string> missing;
  std::string message;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
  *os << c.message;
}

class MissingPropertyTest : public ::testing::TestWithParam<MissingCase> {};

// The plug-in logs the status of setting this property while it is described, before any other
// message. It is 0 when the host knows the property and 3, kOfxStatErrUnknown, when it is missing.
TEST_P(MissingPropertyTest, PluginSeesUnknownForPropertiesTheHostLacks) {
  auto binary = testhost::PluginBinary::load(PROBE_FILE);
  HostOptions options;
  options.missingProperties = GetParam().missing;
  Host host(options);
  auto effect = host.loadEffect(*binary);
  ASSERT_NE(effect, nullptr);
  ASSERT_FALSE(host.messages().empty());
  EXPECT_EQ(host.messages().front().text, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Hosts, MissingPropertyTest,
                         ::testing::Values(MissingCase{{}, "set CudaStreamSupported: 0"},
                                           MissingCase{{kOfxImageEffectPropCudaStreamSupported},
                                                       "set CudaStreamSupported: 3"}));

TEST(MissingSuite, LoadFailsWhenThePluginNeedsIt) {
  auto binary = testhost::PluginBinary::load(PROBE_FILE);
  HostOptions options;
  options.missingSuites = {kOfxMultiThreadSuite};
  Host host(options);
  // Starts as OK so that the check below passes only if loadEffect really stores the failure.
  OfxStatus status = kOfxStatOK;
  EXPECT_EQ(host.loadEffect(*binary, 0, &status), nullptr);
  EXPECT_EQ(status, kOfxStatErrMissingHostFeature);
}

}  // namespace
