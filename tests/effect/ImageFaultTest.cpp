// Images as a broken host hands them: each must be refused before a pixel is read or written,
// and its handle released. Legal layouts must render exactly as packed rows do.
#include <cstring>
#include <functional>

#include "EffectFixture.h"
#include "testhost/Image.h"

namespace {

constexpr float kPattern = 0.25f;
constexpr int kRowBytes = 16 * 16;  // a row of the 16-pixel float RGBA frame of renderKeeping

struct MalformedCase {
  const char* what;
  const char* clip;
  std::function<void(testhost::PropertySet&)> describe;
  OfxStatus status;
};

TEST(ImageFaults, MalformedImagesAreRefusedBeforeAnyPixelIsTouched) {
  const MalformedCase cases[] = {
      {"Source without data", "Source", [](auto& p) { p.setPointer(kOfxImagePropData, nullptr); },
       kOfxStatErrValue},
      {"Output without data", "Output", [](auto& p) { p.setPointer(kOfxImagePropData, nullptr); },
       kOfxStatErrValue},
      {"rows shorter than a row", "Source", [](auto& p) { p.setInt(kOfxImagePropRowBytes, kRowBytes - 16); },
       kOfxStatErrValue},
      {"negative rows shorter than a row", "Output",
       [](auto& p) { p.setInt(kOfxImagePropRowBytes, 16 - kRowBytes); }, kOfxStatErrValue},
      {"zero row bytes", "Source", [](auto& p) { p.setInt(kOfxImagePropRowBytes, 0); }, kOfxStatErrValue},
      {"row bytes not a multiple of 4", "Source",
       [](auto& p) { p.setInt(kOfxImagePropRowBytes, kRowBytes + 2); }, kOfxStatErrValue},
      {"Source depth other than its clip's", "Source",
       [](auto& p) { p.setString(kOfxImageEffectPropPixelDepth, kOfxBitDepthHalf); }, kOfxStatErrValue},
      {"Output components other than its clip's", "Output",
       [](auto& p) { p.setString(kOfxImageEffectPropComponents, kOfxImageComponentAlpha); },
       kOfxStatErrValue},
      {"inverted bounds", "Source",
       [](auto& p) {
         p.setRect(kOfxImagePropBounds, {16, 0, 0, 8});
       },
       kOfxStatErrValue},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.what);
    EffectFixture fixture;
    testhost::Instance& instance = fixture.instance();
    testhost::PropertySet overrides;
    c.describe(overrides);
    instance.setImageOverrides(c.clip, overrides);
    EXPECT_EQ(testhost::statusName(renderKeeping(instance, kPattern)), testhost::statusName(c.status));
    EXPECT_TRUE(outputUntouched(instance, kPattern));
    EXPECT_EQ(fixture.host().imageMemoryStats().allocations, 0);
    EXPECT_EQ(instance.outstandingImages(), 0);
  }
}

// A consistent image of a pixel type without a known layout is not malformed, only unsupported.
TEST(ImageFaults, SourceOfAnUnknownPixelTypeIsUnsupported) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  instance.setClipFormat("Source", kOfxBitDepthFloat, "OfxImageComponentMotionVectors");
  EXPECT_EQ(testhost::statusName(renderKeeping(instance, kPattern)), "kOfxStatErrUnsupported");
  EXPECT_TRUE(outputUntouched(instance, kPattern));
  EXPECT_EQ(instance.outstandingImages(), 0);
}

// A host that lacks one of the properties every image needs gets the unknown-property status,
// and the image it handed out back.
TEST(ImageFaults, ImagesWithoutARequiredPropertyAreReleased) {
  for (const char* property : {kOfxImagePropData, kOfxImagePropBounds, kOfxImagePropRowBytes}) {
    SCOPED_TRACE(property);
    testhost::HostOptions options;
    options.missingProperties = {property};
    EffectFixture fixture(options);
    testhost::Instance& instance = fixture.instance();
    EXPECT_EQ(testhost::statusName(renderKeeping(instance, kPattern)), "kOfxStatErrUnknown");
    EXPECT_EQ(instance.outstandingImages(), 0);
    EXPECT_TRUE(outputUntouched(instance, kPattern));
  }
}

testhost::Image gradient(int width, int height) {
  testhost::Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.set(x, y, {0.02f * static_cast<float>(x), 0.05f * static_cast<float>(y), 0.4f, 0.1f * (y % 10)});
  return image;
}

bool sameImage(const testhost::Image& a, const testhost::Image& b) {
  return a.byteCount() == b.byteCount() && std::memcmp(a.data(), b.data(), a.byteCount()) == 0;
}

// Padded rows and rows stored top row first (negative row bytes) are legal images.
TEST(ImageFaults, PaddedAndTopRowFirstImagesRenderAsPackedOnes) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  instance.setParam("weave", 1.0);
  instance.setSourceImage(gradient(24, 10));
  ASSERT_EQ(instance.render({}), kOfxStatOK);
  const testhost::Image packed = instance.outputImage();
  for (const testhost::ImageLayout layout :
       {testhost::ImageLayout{16, false}, testhost::ImageLayout{0, true}, testhost::ImageLayout{52, true}}) {
    SCOPED_TRACE(testing::Message() << "padding " << layout.rowPadding << ", top row first "
                                    << layout.topRowFirst);
    testhost::RenderRequest request;
    request.layout = layout;
    ASSERT_EQ(instance.render(request), kOfxStatOK);
    EXPECT_TRUE(sameImage(packed, instance.outputImage()));
    EXPECT_TRUE(instance.rowPaddingIntact());
  }
}

}  // namespace
