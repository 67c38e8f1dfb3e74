// Whole renders hashed bit for bit against hashes recorded from a trusted build: every
// combination of the choices, weave off and on, on a small odd-sized chart, and a few
// combinations at full film resolution; then the amounts at their ends, other frame shapes and
// other thread counts. Any change to the arithmetic of a stage, the order of its operations or the
// wiring of a render shows here. To record new hashes after an intended change, run with
// EMULSIA_RECORD_GOLDEN=1 and paste what the test prints into the .inc file.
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

// The amounts of a render besides the weave, and the host's thread count (0: the machine's).
struct Amounts {
  double grain, halation, color;
  unsigned threads;
};

struct AmountGolden {
  Golden render;
  Amounts amounts;
};

const AmountGolden kAmountGoldens[] = {
#include "RenderAmountGoldens.inc"
};

constexpr Amounts kDefaultAmounts{0.7, 0.8, 0.9, 0};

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

uint64_t renderHash(EffectFixture& fixture, const Golden& golden, const Amounts& amounts) {
  testhost::Instance& instance = fixture.instance();
  fixture.host().setCpuCount(amounts.threads);
  instance.setParam("grain", amounts.grain);
  instance.setParam("halation", amounts.halation);
  instance.setParam("color", amounts.color);
  const int space = golden.colorSpaceTransform;
  instance.setChoice("negStock", golden.negStock);
  instance.setChoice("printStock", golden.printStock);
  instance.setChoice("colorSpaceTransform", space);
  instance.setParam("weave", golden.weave);
  instance.setSourceImage(testhost::makeTestChart(golden.width, golden.height, linearToIoSpace(space)));
  EXPECT_EQ(instance.render(testhost::RenderRequest(7.0)), kOfxStatOK);
  const testhost::Image& out = instance.outputImage();
  return fnv1a(out.data(), out.byteCount());
}

std::string describe(const Golden& golden) {
  return std::to_string(golden.width) + "x" + std::to_string(golden.height) + " negStock " +
         std::to_string(golden.negStock) + " printStock " + std::to_string(golden.printStock) + " space " +
         std::to_string(golden.colorSpaceTransform) + " weave " + std::to_string(golden.weave);
}

void printGolden(const Golden& golden, uint64_t hash) {
  std::printf("{%d, %d, %d, %d, %d, %.2f, 0x%016llxull}", golden.width, golden.height, golden.negStock,
              golden.printStock, golden.colorSpaceTransform, golden.weave,
              static_cast<unsigned long long>(hash));
}

}  // namespace

TEST(RenderGolden, EveryRenderMatchesItsRecordedHash) {
  EffectFixture fixture;
  int checked = 0;
  for (const Golden& golden : kGoldens) {
    if (skipLarge(golden.width)) continue;
    const uint64_t hash = renderHash(fixture, golden, kDefaultAmounts);
    if (recording()) {
      printGolden(golden, hash);
      std::printf(",\n");
      continue;
    }
    EXPECT_EQ(hash, golden.hash) << describe(golden);
    ++checked;
  }
  if (!recording()) {
    EXPECT_GT(checked, 0);
  }
}

// Amounts at 0 and 1 take the stages' shortcuts; narrow, tall and mid-sized frames and other
// thread counts split the work differently.
TEST(RenderGolden, AmountsShapesAndThreadCountsMatchTheirRecordedHashes) {
  EffectFixture fixture;
  for (const AmountGolden& golden : kAmountGoldens) {
    if (skipLarge(golden.render.width)) continue;
    const Amounts& a = golden.amounts;
    const uint64_t hash = renderHash(fixture, golden.render, a);
    if (recording()) {
      std::printf("{");
      printGolden(golden.render, hash);
      std::printf(", {%.2f, %.2f, %.2f, %u}},\n", a.grain, a.halation, a.color, a.threads);
      continue;
    }
    EXPECT_EQ(hash, golden.render.hash) << describe(golden.render) << " grain " << a.grain << " halation "
                                        << a.halation << " color " << a.color << " threads " << a.threads;
  }
}
