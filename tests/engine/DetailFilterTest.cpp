/*
 * Checks the CPU blur and sharpen stages bit for bit against plain reference loops. StageBuffers
 * fills host-side planes with fixed random values and stores them into the stage's buffers; the
 * stage then runs on the buffers while the test applies the same steps to the planes. Windows are
 * given in source coordinates and turned into buffer coordinates by bandOf before the reference
 * code uses them. The output starts with stale values, so pixels that are skipped or written
 * outside the window show up as differences.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "EngineReference.h"
#include "InProcessHost.h"
#include "ProcessRGBAFilter.h"
#include "ProcessRGBAFilterSharpen.h"

namespace {

// Large enough for 16 workers: min(width, 4096) x height / 4096 >= 16.
constexpr int kWidth = 301;
// 301 x 223 = 67123 pixels, and 67123 / 4096 rounds down to 16 workers.
constexpr int kHeight = 223;
constexpr uint16_t kKernelLen = 13;
// Half the kernel on either side of its centre: (13 - 1) / 2 = 6. It has to change together with
// kKernelLen.
constexpr int kBorder = 6;
// The Source does not start at (0, 0) here, so the window-to-buffer mapping shows.
constexpr OfxRectI kSrcBounds{7, -3, 7 + kWidth, -3 + kHeight};

enum class Window { Whole, Inner };

OfxRectI windowOf(Window window) {
  // The inner window is 220 x 140 pixels and touches no edge of the source, so pixels on all four
  // sides of it must stay as they were.
  return window == Window::Whole ? kSrcBounds : OfxRectI{kSrcBounds.x1 + 40, 50, kSrcBounds.x1 + 260, 190};
}

// The buffers of one detail stage as the render prepares them: the input's border extended and
// temp's border columns taken from the input; output holds stale values.
struct StageBuffers {
  // temp and out copy their geometry from in, which works because in is declared first.
  StageBuffers(OFX::ImageEffect& effect, float lo, float hi)
      : in(kWidth, kHeight, kBorder), temp(in), out(in) {
    in.fillRandom(21, lo, hi);
    extendEdgesReference(in);
    temp.fillRandom(22, -5.0f, 5.0f);
    // Must follow both the extension of in, whose border it reads, and the random fill of temp,
    // which would otherwise overwrite these columns.
    borderColumnsReference(temp, in);
    out.fillRandom(23, -5.0f, 5.0f);
    for (auto* b : {&input, &tempBuffer, &output})
      *b = PlanarPixelCPU::create(effect, kWidth, kHeight, kBorder);
    // Stored last, once the planes are final; from here on the planes serve as the reference's
    // starting state, untouched by the stage.
    in.storeInto(*input);
    temp.storeInto(*tempBuffer);
    out.storeInto(*output);
  }

  Planes in;
  Planes temp;
  Planes out;
  std::unique_ptr<PlanarPixel> input;
  std::unique_ptr<PlanarPixel> tempBuffer;
  std::unique_ptr<PlanarPixel> output;
};

// Shifts a window so that the source's corner (7, -3) becomes (0, 0). The inner window 47..267 by
// 50..190 becomes columns 40..260 and rows 53..193.
OfxRectI bandOf(const OfxRectI& window) {
  return {window.x1 - kSrcBounds.x1, window.y1 - kSrcBounds.y1, window.x2 - kSrcBounds.x1,
          window.y2 - kSrcBounds.y1};
}

// Columns first, then rows over what the column pass left in temp. temp is taken by value so that
// the caller's copy keeps its starting values.
void filterReference(Planes& out, Planes temp, const Planes& in, const OfxRectI& band, const Taps& taps) {
  columnsReference(temp, in, band, taps, kKernelLen);
  rowsReference(out, temp, band, taps, kKernelLen);
}

void blendReference(Planes& out, const Planes& in, const OfxRectI& band, float mix) {
  for (int c = 0; c < 3; ++c)
    for (int y = band.y1; y < band.y2; ++y)
      for (int x = band.x1; x < band.x2; ++x) {
        // A mix of 0 copies the input and a mix of 1 leaves out as it is. Running these through
        // the formula could change bits: an input of -0 plus a zero product of +0 gives +0.
        if (mix == 0.0f) {
          out.at(c, x, y) = in.at(c, x, y);
        } else if (mix != 1.0f) {
          const float fromInput = (1.0f - mix) * in.at(c, x, y);
          const float fromOutput = mix * out.at(c, x, y);
          out.at(c, x, y) = fromInput + fromOutput;
        }
      }
}

// fn receives the channel and a reference to the value, so it can rewrite planes in place. The
// rectangle is in buffer coordinates, with x2 and y2 excluded.
void forEachPixel(Planes& planes, const OfxRectI& rect, const std::function<void(int, float&)>& fn) {
  for (int c = 0; c < 3; ++c)
    for (int y = rect.y1; y < rect.y2; ++y)
      for (int x = rect.x1; x < rect.x2; ++x) fn(c, planes.at(c, x, y));
}

using BlurParam = std::tuple<unsigned, float, Window>;

class RGBAFilterTest : public ::testing::TestWithParam<BlurParam> {};

TEST_P(RGBAFilterTest, BlursTheWindowAndBlendsItWithTheInput) {
  const auto [cpus, mix, window] = GetParam();
  InProcessHost host(cpus);
  StageBuffers buffers(host.effect(), -1.0f, 4.0f);
  const Taps taps = makeTaps(kKernelLen);
  ProcessRGBAFilter stage(host.effect(), taps, kKernelLen, *buffers.input, *buffers.output,
                          *buffers.tempBuffer, &kSrcBounds);
  stage.setMix(mix);

  runStage(stage, windowOf(window));

  const OfxRectI band = bandOf(windowOf(window));
  // Starts from the stale output, because pixels outside the band are expected to keep it.
  Planes expected = buffers.out;
  // At mix 0 the blend replaces the whole band with the input, so filtering first would change
  // nothing.
  if (mix != 0.0f) filterReference(expected, buffers.temp, buffers.in, band, taps);
  blendReference(expected, buffers.in, band, mix);
  EXPECT_TRUE(sameBits(expected, *buffers.output));
  EXPECT_TRUE(sameBits(buffers.in, *buffers.input));
  // A single worker runs on the calling thread without asking the host.
  const std::vector<unsigned> requests = host.host().threadRequests();
  const OfxRectI w = windowOf(window);
  // Both windows are narrower than 4096, so the worker formula reduces to area / 4096, limited by
  // the CPU count and at least 1. With 16 CPUs the inner window gives 30800 / 4096 = 7 workers and
  // the whole one 16; with 1 CPU both give 1.
  const unsigned workers =
      std::max(1u, std::min(cpus, static_cast<unsigned>((w.x2 - w.x1) * (w.y2 - w.y1) / 4096)));
  EXPECT_EQ(requests.empty() ? 1u : requests.back(), workers);
}

INSTANTIATE_TEST_SUITE_P(Stage, RGBAFilterTest,
                         ::testing::Combine(::testing::Values(1u, 16u),
                                            ::testing::Values(0.0f, 0.5f, 1.0f, 0.3f),
                                            ::testing::Values(Window::Whole, Window::Inner)));

enum class InputSpace { Kessa4, CodeIndexed, LinRange };

// The bypass table makes the test skip the conversion; the other two differ in length and in the
// flag that selects the lookup.
Lut1D inputLutFor(InputSpace space) {
  switch (space) {
    case InputSpace::Kessa4:
      return bypassLut();
    case InputSpace::CodeIndexed:
      return Lut1D{makeTable(68812, 1.0f), false, false};
    case InputSpace::LinRange:
      return Lut1D{makeTable(262144, 1.0f), true, false};
  }
  return bypassLut();
}

using SharpenParam = std::tuple<unsigned, float, InputSpace, Window>;

class RGBAFilterSharpenTest : public ::testing::TestWithParam<SharpenParam> {};

TEST_P(RGBAFilterSharpenTest, ConvertsSharpensBlendsAndDecodes) {
  const auto [cpus, mix, space, window] = GetParam();
  InProcessHost host(cpus);
  // Linear inputs reach past the last lin-range position; code values past both ends of 0..1.
  StageBuffers buffers(host.effect(), -0.2f, space == InputSpace::LinRange ? 600.0f : 1.2f);
  const Taps taps = makeTaps(kKernelLen);
  // One strength per channel. The zero in the middle channel reduces sharpening there to clamping
  // the input at 0.
  const std::vector<float> scalars{1.5f, 0.0f, 3.0f};
  const std::vector<float> decode = makeTable(68812, 8.0f);
  const Lut1D inputLut = inputLutFor(space);
  ProcessRGBAFilterSharpen stage(host.effect(), taps, scalars, kKernelLen, *buffers.input, *buffers.output,
                                 *buffers.tempBuffer, &kSrcBounds, decode.data(), &inputLut);
  stage.setMix(mix);

  runStage(stage, windowOf(window));

  // The whole input is converted, whatever the window, and its border extended again.
  Planes in = buffers.in;
  Planes temp = buffers.temp;
  if (!inputLut.bypass) {
    forEachPixel(in, {0, 0, kWidth, kHeight}, [&](int, float& v) {
      v = inputLut.isLinRange ? linRangeReference(inputLut.table, v)
                              : codeIndexedReference(inputLut.table, v);
    });
    extendEdgesReference(in);
    // temp's border columns were copied from the unconverted input, so they are taken again from
    // the converted one; otherwise the row pass would mix the two spaces near the left and right
    // edges.
    borderColumnsReference(temp, in);
  }
  const OfxRectI band = bandOf(windowOf(window));
  Planes expected = buffers.out;
  if (mix != 0.0f) {
    filterReference(expected, temp, in, band, taps);
    for (int c = 0; c < 3; ++c)
      for (int y = band.y1; y < band.y2; ++y)
        for (int x = band.x1; x < band.x2; ++x) {
          // Unsharp mask: the difference between input and blur, scaled, is added back to the
          // input. With input 2, blur 1.5 and strength 1.5 this gives 0.5 x 1.5 + 2 = 2.75.
          const float difference = in.at(c, x, y) - expected.at(c, x, y);
          const float scaled = difference * scalars[c];
          const float sharp = scaled + in.at(c, x, y);
          // Everything not above 0 becomes +0, before the blend.
          expected.at(c, x, y) = sharp > 0.0f ? sharp : 0.0f;
        }
  }
  // The blend uses the converted input, and decoding comes after it; looking up the two parts
  // separately and then blending would generally give other values. At mix 0 the result is simply
  // the decoded input.
  blendReference(expected, in, band, mix);
  forEachPixel(expected, band, [&](int, float& v) { v = codeIndexedReference(decode, v); });
  EXPECT_TRUE(sameBits(expected, *buffers.output));
  // Unlike the blur, this stage rewrites its input buffer, so the comparison is with the converted
  // planes, border extension included.
  EXPECT_TRUE(sameBits(in, *buffers.input));
}

INSTANTIATE_TEST_SUITE_P(Stage, RGBAFilterSharpenTest,
                         ::testing::Combine(::testing::Values(1u, 16u), ::testing::Values(0.0f, 0.5f, 1.0f),
                                            ::testing::Values(InputSpace::Kessa4, InputSpace::CodeIndexed,
                                                              InputSpace::LinRange),
                                            ::testing::Values(Window::Whole, Window::Inner)));

// With no unsharp strength the result is max(0, input); at mix 0.5 a clamped pixel therefore
// blends to half its input before it is decoded.
TEST(RGBAFilterSharpenEdgeTest, ZeroStrengthClampsNegativeInputBeforeTheBlend) {
  InProcessHost host(1);
  StageBuffers buffers(host.effect(), -1.0f, 1.0f);
  std::vector<float> identity(68812);
  // Entry i holds i, so the decoded output shows the table position that the blended value
  // reached.
  for (size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<float>(i);
  const Lut1D bypass = bypassLut();
  ProcessRGBAFilterSharpen stage(host.effect(), makeTaps(kKernelLen), {0.0f, 0.0f, 0.0f}, kKernelLen,
                                 *buffers.input, *buffers.output, *buffers.tempBuffer, &kSrcBounds,
                                 identity.data(), &bypass);
  stage.setMix(0.5f);

  runStage(stage, kSrcBounds);

  Planes expected = buffers.out;
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const float v = buffers.in.at(c, x, y);
        // For an input of -0.8 the sharpened value is 0 and the blend 0.5 x -0.8 + 0 = -0.4; a
        // positive input passes through both steps unchanged.
        const float sharp = v > 0.0f ? v : 0.0f;
        const float blended = 0.5f * v + 0.5f * sharp;
        expected.at(c, x, y) = codeIndexedReference(identity, blended);
      }
  EXPECT_TRUE(sameBits(expected, *buffers.output));
}

}  // namespace
