// Tetrahedral lookup against the table of cases, and Process3DLUT against a plain
// single-threaded reference written from the formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "EngineReference.h"
#include "InProcessHost.h"
#include "Lut1D.h"
#include "PlanarTesting.h"
#include "PrintLookMath.h"
#include "Process3DLUT.h"

namespace {

using pixelmath::float3;
using pixelmath::tetrahedralLookup;

// The cube's triples as the packed floats the lookup and the stage read.
const float* floatsOf(const std::vector<float3>& cube) {
  // This holds only while float3 is three floats with no padding: entry i then starts at float 3 *
  // i. The pointer borrows the vector's storage, so the cube must outlive every stage or lookup
  // given it.
  return reinterpret_cast<const float*>(cube.data());
}

// 33 grid points make 32 intervals, so a grid coordinate such as r / 32 is exact in a float and
// lands on its point without rounding.
constexpr int kN = 33;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<float3> randomCube(uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(0.0f, 1.0f);
  std::vector<float3> cube(kN * kN * kN);
  // A braced list evaluates its elements left to right, so the three draws go to x, y and z in a
  // fixed order; a call with three arguments would not promise that.
  for (float3& e : cube) e = {dist(rng), dist(rng), dist(rng)};
  return cube;
}

// The lookup written from the table of cases, the first matching row winning.
float3 referenceTetrahedral(float3 in, const std::vector<float3>& lut, int n) {
  // NaN needs its own test: std::max(v, 0.0f) returns its first argument when the comparison
  // fails, so a NaN would pass both clamps and reach the conversion to int, which is undefined for
  // it.
  auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::min(std::max(v, 0.0f), 1.0f); };
  const float r = unit(in.x), g = unit(in.y), b = unit(in.z);
  const float s = static_cast<float>(n - 1);
  // Truncation is a floor here because the clamped values are never negative. An input of 0.325
  // gives 0.325 * 32 = 10.4, so cell 10 and a fraction of 0.4; an input of 1.0 gives cell 32 and a
  // fraction of 0.
  const int ir = static_cast<int>(r * s), ig = static_cast<int>(g * s), ib = static_cast<int>(b * s);
  const float fr = std::fma(r, s, -static_cast<float>(ir));
  const float fg = std::fma(g, s, -static_cast<float>(ig));
  const float fb = std::fma(b, s, -static_cast<float>(ib));
  struct Corners {
    int second[3], third[3];
  };
  // The path through the cell runs from its low corner to its high one, one axis at a time,
  // largest fraction first; second and third are the two corners on the way. Fractions 0.5, 0,
  // 0.75 fail the first two conditions and match the third row: blue steps first, then red. The
  // comparisons are strict, so equal fractions fall through to a later row, and all three equal
  // end in the last one. Reordering the rows changes which corners a tie picks.
  Corners k;
  if (fr > fg && fg > fb)
    k = {{1, 0, 0}, {1, 1, 0}};
  else if (fr > fg && fr > fb)
    k = {{1, 0, 0}, {1, 0, 1}};
  else if (fr > fg)
    k = {{0, 0, 1}, {1, 0, 1}};
  else if (fb > fg)
    k = {{0, 0, 1}, {0, 1, 1}};
  else if (fb > fr)
    k = {{0, 1, 0}, {0, 1, 1}};
  else
    k = {{0, 1, 0}, {1, 1, 0}};
  // The weights are the gaps between the sorted fractions and sum to 1. For 0.5, 0, 0.75: hi is
  // 0.75, lo is 0, mid is 1.25 - 0.75 - 0 = 0.5, and the weights are 0.25, 0.25, 0.5 and 0.
  // Results are compared bit for bit, so the order of these operations matters, not just their
  // algebra.
  const float hi = std::max({fr, fg, fb}), lo = std::min({fr, fg, fb});
  const float mid = fr + fg + fb - hi - lo;
  const float w0 = 1.0f - hi, w1 = hi - mid, w2 = mid - lo, w3 = lo;
  auto at = [&](int dr, int dg, int db) {
    // A channel at 1.0 is already in cell n - 1, where a step of 1 would leave the grid or read an
    // entry of the next row. Holding it on the last plane is harmless to the result, since that
    // channel's fraction is 0.
    const int cr = std::min(ir + dr, n - 1), cg = std::min(ig + dg, n - 1), cb = std::min(ib + db, n - 1);
    return lut[static_cast<size_t>((cr * n + cg) * n + cb)];
  };
  const float3 l0 = at(0, 0, 0), l3 = at(1, 1, 1);
  const float3 l1 = at(k.second[0], k.second[1], k.second[2]);
  const float3 l2 = at(k.third[0], k.third[1], k.third[2]);
  auto blend = [&](float a, float b1, float c, float d) {
    // The nesting fixes the rounding: w3 * d is rounded first, then each fma rounds once. On a
    // grid point w0 is 1 and the others are 0, which leaves a unchanged.
    return std::fma(w0, a, std::fma(w1, b1, std::fma(w2, c, w3 * d)));
  };
  return {blend(l0.x, l1.x, l2.x, l3.x), blend(l0.y, l1.y, l2.y, l3.y), blend(l0.z, l1.z, l2.z, l3.z)};
}

::testing::AssertionResult sameTriple(const float3& expected, const float3& actual) {
  // Comparing bits tells 0 from -0 and accepts a NaN that matches exactly, neither of which ==
  // would do.
  if (bitsOf(expected.x) == bitsOf(actual.x) && bitsOf(expected.y) == bitsOf(actual.y) &&
      bitsOf(expected.z) == bitsOf(actual.z))
    return ::testing::AssertionSuccess();
  // Streams print six significant digits by default, so triples that differ in their last bits can
  // look the same in this message.
  return ::testing::AssertionFailure()
         << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << "), got (" << actual.x
         << ", " << actual.y << ", " << actual.z << ")";
}

TEST(TetrahedralLookup, FollowsTheTableOfCasesIncludingTies) {
  const std::vector<float3> cube = randomCube(1);
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> any(-0.2f, 1.2f);
  // Quarter steps between grid points give equal fractions in every combination.
  std::uniform_int_distribution<int> quarter(0, 4 * 32);
  for (int i = 0; i < 200000; ++i) {
    // Even rounds draw k / 128, which becomes k / 4 in grid units: k = 42 gives 10.5, cell 10 with
    // fraction 0.5. Odd rounds draw from beyond both ends of 0..1 and so cover the clamps as well.
    const bool tied = i % 2 == 0;
    const float3 in = tied ? float3{quarter(rng) / 128.0f, quarter(rng) / 128.0f, quarter(rng) / 128.0f}
                           : float3{any(rng), any(rng), any(rng)};
    ASSERT_TRUE(sameTriple(referenceTetrahedral(in, cube, kN), tetrahedralLookup(in, floatsOf(cube), kN)))
        << "input (" << in.x << ", " << in.y << ", " << in.z << ")";
  }
}

TEST(TetrahedralLookup, GridPointsReturnTheirEntryExactly) {
  const std::vector<float3> cube = randomCube(3);
  // The steps differ per axis, so mixed-up axes would read another entry. Red reaches the last
  // plane at 32, while green and blue stop at 30.
  for (int r = 0; r < kN; r += 4)
    for (int g = 0; g < kN; g += 3)
      for (int b = 0; b < kN; b += 5) {
        const float3 in{r / 32.0f, g / 32.0f, b / 32.0f};
        ASSERT_TRUE(sameTriple(cube[static_cast<size_t>((r * kN + g) * kN + b)],
                               tetrahedralLookup(in, floatsOf(cube), kN)))
            << r << "," << g << "," << b;
      }
}

TEST(TetrahedralLookup, EdgeInputs) {
  const std::vector<float3> cube = randomCube(4);
  auto lookup = [&](float r, float g, float b) {
    return tetrahedralLookup(float3{r, g, b}, floatsOf(cube), kN);
  };
  // A channel at exactly 1.0 stays on the last grid plane, as does anything clamped to it.
  EXPECT_TRUE(sameTriple(referenceTetrahedral({1.0f, 0.3f, 0.6f}, cube, kN), lookup(1.0f, 0.3f, 0.6f)));
  EXPECT_TRUE(sameTriple(lookup(1.0f, 0.3f, 0.6f), lookup(7.5f, 0.3f, 0.6f)));
  // All three channels sit in cell 32 with fraction 0, so the whole weight falls on the last
  // entry.
  EXPECT_TRUE(sameTriple(cube.back(), lookup(1.0f, 1.0f, 1.0f)));
  // NaN and values below 0 read as 0.
  EXPECT_TRUE(sameTriple(lookup(0.0f, 0.4f, 0.0f), lookup(kNaN, 0.4f, -kInf)));
  // Grey: case 6 with only the two diagonal grid points weighted.
  const float v = 10.4f / 32.0f;
  // f comes from the same fma as the lookup's fraction, about 0.4. It is a multiple of 2^-20, so f
  // + f + f is exact, mid equals f, and the two middle weights are exactly 0. That is why the
  // two-term formula below can be compared for equality.
  const float f = std::fma(v, 32.0f, -10.0f);
  const float3 lo = cube[(10 * kN + 10) * kN + 10], hi = cube[(11 * kN + 11) * kN + 11];
  const float3 grey = lookup(v, v, v);
  EXPECT_EQ(grey.x, std::fma(1.0f - f, lo.x, f * hi.x));
  EXPECT_EQ(grey.y, std::fma(1.0f - f, lo.y, f * hi.y));
  EXPECT_EQ(grey.z, std::fma(1.0f - f, lo.z, f * hi.z));
}

// ---- Process3DLUT ----

enum class Table { Bypass, Code, LinRange };

Lut1D oneDimensionalTable(Table kind, uint32_t seed) {
  if (kind == Table::Bypass) return bypassLut();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(0.0f, 1.0f);
  // The entries are random rather than a ramp, so reading a neighbouring entry or the wrong table
  // shows up as a different value.
  Lut1D lut{std::vector<float>(kind == Table::LinRange ? 262144 : 68812), kind == Table::LinRange, false};
  for (float& v : lut.table) v = dist(rng);
  return lut;
}

float referenceOutput(const Lut1D& out, float v) {
  if (out.bypass) return v;
  // The flag picks the indexing for the output table alone; referenceGrade reads the input table
  // code-indexed whatever its flag says.
  return out.isLinRange ? linRangeReference(out.table, v) : codeIndexedReference(out.table, v);
}

void referenceGrade(testhost::Image& image, const OfxRectI& w, const std::vector<float3>& cube, float mix,
                    const Lut1D& out, const Lut1D& in) {
  for (int y = w.y1; y < w.y2; ++y)
    for (int x = w.x1; x < w.x2; ++x) {
      float* p = image.pixel(x, y);
      // The input table overwrites the pixel first, so both the cube lookup and the unlooked share
      // of the blend start from the table's value. Alpha is never written.
      if (!in.bypass)
        for (int c = 0; c < 3; ++c) p[c] = codeIndexedReference(in.table, p[c]);
      const float3 look = referenceTetrahedral({p[0], p[1], p[2]}, cube, kN);
      const float l[3] = {look.x, look.y, look.z};
      for (int c = 0; c < 3; ++c) p[c] = referenceOutput(out, p[c] * (1.0f - mix) + l[c] * mix);
    }
}

// Runs the stage over the window of the image with the cube and tables given.
void grade(InProcessHost& host, testhost::Image& image, const std::vector<float3>& cube, float mix,
           const Lut1D& out, const Lut1D& in, const OfxRectI& window) {
  auto wrapped = host.wrap(image);
  // The stage receives raw pointers to the cube, both tables and the wrapped image, so all of them
  // have to stay alive until runStage returns.
  Process3DLUT stage(host.effect(), {.lut3d = floatsOf(cube),
                                     .lutSize = kN,
                                     .dstImage = wrapped.get(),
                                     .mix = mix,
                                     .lut1d = &out,
                                     .lut1din = &in});
  runStage(stage, window);
}

testhost::Image testImage(int width, int height) {
  testhost::Image image(width, height);
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> dist(-0.2f, 1.3f);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.set(x, y, {dist(rng), dist(rng), dist(rng), dist(rng)});
  // These cover NaN, both infinities, white on the last grid planes, a grey with equal channels,
  // and a NaN alpha that has to come through with its bits intact.
  const testhost::RGBA specials[] = {{kNaN, 0.5f, 0.5f, 1.0f},
                                     {kInf, -kInf, 1.0f, 0.5f},
                                     {1.0f, 1.0f, 1.0f, 0.25f},
                                     {0.25f, 0.25f, 0.25f, 0.0f},
                                     {1.5f, 0.2f, -0.3f, kNaN}};
  // The pixels land at (0, 0), (3, 1), (6, 2), (9, 3) and (12, 4), so an image needs at least 13
  // columns and 5 rows.
  for (int i = 0; i < 5; ++i) image.set(3 * i, i, specials[i]);
  return image;
}

struct GradeCase {
  unsigned cpus;
  float mix;
  Table in, out;
  OfxRectI window;
};

void PrintTo(const GradeCase& c, std::ostream* os) {
  // Indexed by the enumerator's value, so the names must keep the order of Table and grow with it.
  const char* names[] = {"bypass", "code", "linRange"};
  *os << c.cpus << " threads, mix " << c.mix << ", in " << names[static_cast<int>(c.in)] << ", out "
      << names[static_cast<int>(c.out)] << ", window " << c.window.x1 << "," << c.window.y1 << " to "
      << c.window.x2 << "," << c.window.y2;
}

class PrintLookStage : public ::testing::TestWithParam<GradeCase> {};

TEST_P(PrintLookStage, EqualsTheSingleThreadedReference) {
  const GradeCase& gc = GetParam();
  InProcessHost host(gc.cpus);
  const std::vector<float3> cube = randomCube(9);
  // The two tables get different seeds, so a stage that swapped input and output would not match
  // even when both are code-indexed.
  const Lut1D in = oneDimensionalTable(gc.in, 10), out = oneDimensionalTable(gc.out, 11);
  testhost::Image image = testImage(256, 256);
  testhost::Image expected = image;
  referenceGrade(expected, gc.window, cube, gc.mix, out, in);

  grade(host, image, cube, gc.mix, out, in, gc.window);
  // The whole image is compared, so pixels outside the window must still hold their original bits.
  EXPECT_TRUE(sameBits(expected, image));
}

constexpr OfxRectI kWhole{0, 0, 256, 256};

// The first two cases differ in thread count alone. The last two have windows of no width and no
// height, where the image must come back unchanged.
INSTANTIATE_TEST_SUITE_P(TablesMixAndThreads, PrintLookStage,
                         ::testing::Values(GradeCase{1, 0.5f, Table::Code, Table::LinRange, kWhole},
                                           GradeCase{16, 0.5f, Table::Code, Table::LinRange, kWhole},
                                           GradeCase{16, 1.0f, Table::Bypass, Table::Bypass, kWhole},
                                           GradeCase{16, 0.0f, Table::Code, Table::Code, kWhole},
                                           // An input table flagged lin-range is still read code-indexed.
                                           GradeCase{1, 0.7f, Table::LinRange, Table::Code, kWhole},
                                           GradeCase{16, 0.3f, Table::Bypass, Table::Code, {17, 9, 230, 250}},
                                           GradeCase{1, 0.3f, Table::Code, Table::Code, {40, 0, 40, 256}},
                                           GradeCase{1, 0.3f, Table::Code, Table::Code, {0, 100, 256, 100}}));

TEST(PrintLook, ClampsForTheLookupOnly) {
  InProcessHost host(1);
  const std::vector<float3> cube = randomCube(12);
  const Lut1D none = bypassLut();
  testhost::Image image(1, 1);
  image.set(0, 0, {1.5f, 0.2f, -0.3f, 0.9f});
  grade(host, image, cube, 0.5f, none, none, {0, 0, 1, 1});
  const float3 look = tetrahedralLookup(float3{1.0f, 0.2f, 0.0f}, floatsOf(cube), kN);
  // The blend takes the unclamped 1.5, giving 1.5 * 0.5 = 0.75, while the cube is read at 1.0;
  // blending the clamped value would give 0.5 here. Green is in range already and could not show
  // the difference.
  EXPECT_EQ(image.at(0, 0)[0], 0.75f + 0.5f * look.x);
  EXPECT_EQ(image.at(0, 0)[2], -0.15f + 0.5f * look.z);
  EXPECT_EQ(image.at(0, 0)[3], 0.9f);
}

TEST(PrintLook, NaNReadsTheLastEntryOfTheOneDimensionalTables) {
  InProcessHost host(1);
  const std::vector<float3> cube = randomCube(13);
  const Lut1D code = oneDimensionalTable(Table::Code, 14), lin = oneDimensionalTable(Table::LinRange, 15),
              none = bypassLut();
  struct Case {
    const Lut1D& out;
    const Lut1D& in;
    float expected;
  };
  // The code-indexed read ends at entry 68811 of 68812, the lin-range one at 262142 of 262144.
  // Without an input table the NaN survives the blend and is what the output table is asked for.
  const Case cases[] = {
      {none, code, code.table[68811]}, {code, none, code.table[68811]}, {lin, none, lin.table[262142]}};
  for (const Case& c : cases) {
    testhost::Image image(1, 1);
    image.set(0, 0, {kNaN, kNaN, kNaN, 1.0f});
    // With an input table the NaN is replaced before the blend, so mix 0 passes the entry on.
    grade(host, image, cube, c.in.bypass ? 0.5f : 0.0f, c.out, c.in, {0, 0, 1, 1});
    EXPECT_EQ(image.at(0, 0)[0], c.expected);
  }
}

TEST(PrintLook, AbortStopsAtTheNextRowStartOfEitherPass) {
  const std::vector<float3> cube = randomCube(16);
  const Lut1D code = oneDimensionalTable(Table::Code, 17), none = bypassLut();
  for (const Lut1D* in : {&code, &none}) {
    InProcessHost host(1);
    testhost::Image image = testImage(16, 8);
    testhost::Image expected = image;
    // Five rows pass the first pass polls; with an input table the second pass is stopped at
    // once, so those rows hold input-table values only.
    if (in->bypass)
      referenceGrade(expected, {0, 0, 16, 5}, cube, 0.5f, none, none);
    else
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 16; ++x)
          for (int c = 0; c < 3; ++c)
            expected.pixel(x, y)[c] = codeIndexedReference(code.table, expected.pixel(x, y)[c]);
    // Set before the stage runs, on a host with one thread so that rows are taken in order: rows 0
    // to 4 get through and the rest do not.
    host.abortAfterPolls(5);
    grade(host, image, cube, 0.5f, none, *in, {0, 0, 16, 8});
    // Rows 5 to 7 of expected are still the source, so this also proves that nothing was written
    // after the abort.
    EXPECT_TRUE(sameBits(expected, image)) << (in->bypass ? "without" : "with") << " an input table";
  }
}

}  // namespace
