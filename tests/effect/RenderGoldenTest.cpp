// Whole renders hashed bit for bit against hashes recorded from a trusted build: every
// combination of the choices, weave off and on, on a small odd-sized chart, and a few
// combinations at full film resolution. Any change to the arithmetic of a stage, the order of its
// operations or the wiring of a render shows here. To record new hashes after an intended change,
// run with EMULSIA_RECORD_GOLDEN=1 and paste what the test prints into RenderGoldens.inc.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "EffectFixture.h"
#include "IoSpace.h"
#include "testhost/Image.h"
#include "testhost/TestChart.h"

namespace {

struct Golden {
  int width, height, negStock, printStock, colorSpaceTransform;
  double weave;
  uint64_t hash;
};

const Golden kGoldens[] = {
#include "RenderGoldens.inc"
};

uint64_t fnv1a(const void* data, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

bool recording() {
  const char* value = std::getenv("EMULSIA_RECORD_GOLDEN");
  return value && std::string(value) == "1";
}

// Full film resolution takes seconds a render; sanitizer builds check the small frames only.
bool skipLarge(int width) {
#ifdef EMULSIA_SANITIZED_BUILD
  return width > 1000;
#else
  (void)width;
  return false;
#endif
}

}  // namespace

TEST(RenderGolden, EveryRenderMatchesItsRecordedHash) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  instance.setParam("grain", 0.7);
  instance.setParam("halation", 0.8);
  instance.setParam("color", 0.9);
  int checked = 0;
  for (const Golden& golden : kGoldens) {
    if (skipLarge(golden.width)) continue;
    const int space = golden.colorSpaceTransform;
    instance.setChoice("negStock", golden.negStock);
    instance.setChoice("printStock", golden.printStock);
    instance.setChoice("colorSpaceTransform", space);
    instance.setParam("weave", golden.weave);
    instance.setSourceImage(testhost::makeTestChart(golden.width, golden.height, linearToIoSpace(space)));
    ASSERT_EQ(instance.render(testhost::RenderRequest(7.0)), kOfxStatOK);
    const testhost::Image& out = instance.outputImage();
    const uint64_t hash = fnv1a(out.data(), out.byteCount());
    if (recording()) {
      std::printf("{%d, %d, %d, %d, %d, %.1f, 0x%016llxull},\n", golden.width, golden.height, golden.negStock,
                  golden.printStock, space, golden.weave, static_cast<unsigned long long>(hash));
      continue;
    }
    EXPECT_EQ(hash, golden.hash) << golden.width << "x" << golden.height << " negStock " << golden.negStock
                                 << " printStock " << golden.printStock << " space " << space << " weave "
                                 << golden.weave;
    ++checked;
  }
  if (!recording()) {
    EXPECT_GT(checked, 0);
  }
}
