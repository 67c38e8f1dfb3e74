/*
 * Checks the CPU plane buffer: its memory, its refusal of oversized requests, table lookup, mixing
 * and border filling. Most tests follow one path: fill a buffer and a host-side copy with the same
 * random values, run the operation on the buffer, apply the expected change to the copy, and
 * compare the two bit for bit. As the comparison includes the border, a write outside the intended
 * area fails too. The in-process host supplies the memory and counts its blocks, which shows leaks
 * and early releases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "EngineReference.h"
#include "InProcessHost.h"
#include "PlanarPixel.h"
#include "PlanarTesting.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The size of the image alone; the border is added on each side by the buffer.
struct Geometry {
  int width;
  int height;
  int border;
};

std::ostream& operator<<(std::ostream& os, const Geometry& g) {
  return os << g.width << "x" << g.height << " border " << g.border;
}

// Image sizes whose edges coincide (one column, one row) and a buffer without border.
const Geometry kBorderGeometries[] = {{1, 1, 3}, {1, 6, 2}, {7, 1, 2}, {6, 4, 0}, {9, 7, 3}};

class PlanarPixelTest : public ::testing::Test {
 protected:
  std::unique_ptr<PlanarPixel> make(const Geometry& g) {
    // Buffer memory comes from the fixture's host, which outlives the buffers because they are
    // locals of the test body.
    return PlanarPixelCPU::create(host.effect(), g.width, g.height, g.border);
  }
  // A buffer filled with distinct pseudo-random values, border included.
  std::unique_ptr<PlanarPixel> makeFilled(const Geometry& g, uint32_t seed, Planes* contents) {
    auto buffer = make(g);
    *contents = Planes(g.width, g.height, g.border);
    // The same values go into the copy and the buffer, so *contents records the state before the
    // operation under test. Callers may pass empty planes, since they are replaced at the right
    // size.
    contents->fillRandom(seed, -2.0f, 2.0f);
    contents->storeInto(*buffer);
    return buffer;
  }

  InProcessHost host;
};

// The border counts twice per direction: 4608 + 2 * 48 = 4704 and 2592 + 2 * 48 = 2688. The planes
// must stay locked as long as the buffer lives, because cpuPlane hands out raw pointers into them.
TEST_F(PlanarPixelTest, CpuBufferPadsEachSideAndHoldsThreeLockedPlanes) {
  auto buffer = make({4608, 2592, 48});
  EXPECT_EQ(buffer->width, 4704);
  EXPECT_EQ(buffer->height, 2688);
  EXPECT_EQ(buffer->border, 48);
  const testhost::MemoryStats stats = host.host().imageMemoryStats();
  EXPECT_EQ(stats.liveBlocks, 3);
  EXPECT_EQ(stats.lockedBlocks, 3);
  // Each plane holds 12,644,352 floats: its last element is writable.
  for (int c = 0; c < 3; ++c) buffer->cpuPlane(c)[12644352 - 1] = 1.0f;
  buffer.reset();
  EXPECT_EQ(host.host().imageMemoryStats().liveBlocks, 0);
  EXPECT_EQ(host.host().imageMemoryStats().lockedBlocks, 0);
}

TEST_F(PlanarPixelTest, ViewSharesPlanesAndReleasesNothing) {
  auto buffer = make({4, 3, 1});
  {
    // Copying into a PlanarPixel takes the plane pointers but no ownership. The inner scope
    // destroys the view, after which all three blocks must still be live.
    const PlanarPixel view = *buffer;
    EXPECT_EQ(view.plane[1], buffer->plane[1]);
    EXPECT_EQ(view.width, 6);
  }
  EXPECT_EQ(host.host().imageMemoryStats().liveBlocks, 3);
}

// 65536 * 65536 is 2^32, which a 32-bit count would wrap to 0. The second case reaches the same
// total only through its border, 65534 + 2 * 1, so the check has to use the padded size. Zero
// allocations show that the refusal comes before the first plane is requested.
TEST_F(PlanarPixelTest, BufferOfTwoToThe32ElementsIsRefusedWithoutAllocating) {
  EXPECT_THROW(make({65536, 65536, 0}), std::bad_alloc);
  EXPECT_THROW(make({65534, 65534, 1}), std::bad_alloc);
  EXPECT_EQ(host.host().imageMemoryStats().allocations, 0);
}

// The index is the value times 65535, truncated and held to 0..68811. So 0.5 gives 32767.5 and
// entry 32767, 0.25 gives 16383.75 and entry 16383, and 1e-5 gives 0.66 and entry 0. NaN has to
// land on the last entry, which depends on the order of the two clamps.
TEST_F(PlanarPixelTest, ApplyLutReadsTheCodeIndexedEntryWithTheUpperClampFirst) {
  struct Case {
    float value;
    float entry;
  };
  const float top = 68811.0f / 65535.0f;
  const Case cases[] = {{kNaN, 68811}, {kInf, 68811}, {-kInf, 0},    {-1.0f, 0},
                        {-0.0f, 0},    {0.0f, 0},     {0.5f, 32767}, {1.0f, 65535},
                        {top, 68811},  {2.0f, 68811}, {1e-5f, 0},    {0.25f, 16383}};
  std::vector<float> table(68812);
  // Each entry holds its own index, so the output names the entry that was read. Floats represent
  // integers of this size exactly.
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(i);
  const Geometry g{static_cast<int>(std::size(cases)), 1, 2};
  auto buffer = make(g);
  Planes before(g.width, g.height, g.border);
  // Random values surround the cases, so a lookup that strays into the border would change them
  // and show.
  before.fillRandom(3, -1.0f, 1.0f);
  for (int c = 0; c < 3; ++c)
    for (int x = 0; x < g.width; ++x) before.at(c, x, 0) = cases[x].value;
  before.storeInto(*buffer);

  buffer->applyLut({0, 0, g.width, 1}, table.data());

  Planes expected = before;
  for (int c = 0; c < 3; ++c)
    for (int x = 0; x < g.width; ++x) expected.at(c, x, 0) = cases[x].entry;
  EXPECT_TRUE(sameBits(expected, *buffer));
}

TEST_F(PlanarPixelTest, ApplyLutChangesOnlyItsRectangle) {
  std::vector<float> table(68812);
  // A falling table from 1 to 0 gives results unlike the inputs, so skipped pixels show as well as
  // extra ones.
  for (size_t i = 0; i < table.size(); ++i) table[i] = 1.0f - static_cast<float>(i) / 68811.0f;
  const Geometry g{11, 9, 2};
  Planes before(0, 0, 0);
  auto buffer = makeFilled(g, 5, &before);
  // The rectangle is half-open and touches no image edge, leaving unchanged image pixels on all
  // four sides.
  const OfxRectI rect{2, 3, 7, 8};

  buffer->applyLut(rect, table.data());

  Planes expected = before;
  for (int c = 0; c < 3; ++c)
    for (int y = rect.y1; y < rect.y2; ++y)
      for (int x = rect.x1; x < rect.x2; ++x)
        expected.at(c, x, y) = codeIndexedReference(table, before.at(c, x, y));
  EXPECT_TRUE(sameBits(expected, *buffer));
}

// The parameter is the weight of the buffer that mixPlanes is called on: 1 keeps it, 0 replaces it
// with the other one.
class MixPlanesTest : public PlanarPixelTest, public ::testing::WithParamInterface<float> {};

TEST_P(MixPlanesTest, MixesInsideTheRectangleOnly) {
  const float amount = GetParam();
  const Geometry g{13, 8, 3};
  Planes self(0, 0, 0);
  Planes other(0, 0, 0);
  auto buffer = makeFilled(g, 7, &self);
  auto otherBuffer = makeFilled(g, 8, &other);
  const OfxRectI rect{1, 2, 12, 7};

  buffer->mixPlanes(*otherBuffer, rect, amount);

  Planes expected = self;
  // Computed in float like the rest, so that an amount such as 0.3, which has no exact float,
  // still compares bit for bit.
  const float keep = 1.0f - amount;
  for (int c = 0; c < 3; ++c)
    for (int y = rect.y1; y < rect.y2; ++y)
      for (int x = rect.x1; x < rect.x2; ++x) {
        const float fromOther = keep * other.at(c, x, y);
        const float fromSelf = amount * self.at(c, x, y);
        expected.at(c, x, y) = fromOther + fromSelf;
      }
  EXPECT_TRUE(sameBits(expected, *buffer));
  // The second buffer is an input and must come through unchanged.
  EXPECT_TRUE(sameBits(other, *otherBuffer));
}

INSTANTIATE_TEST_SUITE_P(Amounts, MixPlanesTest, ::testing::Values(0.0f, 0.5f, 1.0f, 0.3f));

TEST_F(PlanarPixelTest, MixHalfIsTheMeanOfTwoBuffers) {
  const Geometry g{3, 2, 1};
  auto a = make(g);
  auto b = make(g);
  for (int c = 0; c < 3; ++c) {
    // The plane is filled with its border: (3 + 2) * (2 + 2) elements. The mix is then 0.5 * 1 +
    // 0.5 * 3 = 2, exact in float, so EXPECT_EQ is enough.
    std::fill_n(a->cpuPlane(c), 5 * 4, 3.0f);
    std::fill_n(b->cpuPlane(c), 5 * 4, 1.0f);
  }
  a->mixPlanes(*b, {0, 0, 3, 2}, 0.5f);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(a->cpuPlane(c)[a->indexOf(x, y)], 2.0f);
}

class BorderTest : public PlanarPixelTest, public ::testing::WithParamInterface<Geometry> {};

TEST_P(BorderTest, FillBorderColumnsCopiesTheSourceEdgePixelsOfEachImageRow) {
  const Geometry g = GetParam();
  Planes target(0, 0, 0);
  Planes source(0, 0, 0);
  auto buffer = makeFilled(g, 11, &target);
  // The source has another seed than the target, so taking the edge pixels from the wrong buffer
  // shows.
  auto sourceBuffer = makeFilled(g, 12, &source);

  buffer->fillBorderColumns(*sourceBuffer);

  // Starting from the target's old contents also checks that elements which the operation should
  // not touch keep their values.
  Planes expected = target;
  borderColumnsReference(expected, source);
  EXPECT_TRUE(sameBits(expected, *buffer));
}

TEST_P(BorderTest, ExtendEdgesGivesEveryBorderElementTheNearestImagePixel) {
  const Geometry g = GetParam();
  Planes before(0, 0, 0);
  auto buffer = makeFilled(g, 13, &before);

  buffer->extendEdges();

  Planes expected = before;
  extendEdgesReference(expected);
  EXPECT_TRUE(sameBits(expected, *buffer));
}

// Workers split both operations into shares of image rows, run in any order; the shares of all the
// rows, empty ones included, must do what the whole operation does.
TEST_P(BorderTest, SharesOfTheRowsTogetherDoTheWholeOperation) {
  const Geometry g = GetParam();
  const int rows = g.height;
  // The ranges are half-open and deliberately out of order. For 7 rows they are [3, 7), [0, 0),
  // [2, 3) and [0, 2), covering each row once. For a single row they are [0, 1) and three empty
  // ranges.
  const std::vector<std::pair<int, int>> shares = {
      {rows / 2, rows}, {0, 0}, {rows / 3, rows / 2}, {0, rows / 3}};
  Planes target(0, 0, 0), source(0, 0, 0), before(0, 0, 0);
  auto buffer = makeFilled(g, 11, &target);
  auto sourceBuffer = makeFilled(g, 12, &source);
  auto extended = makeFilled(g, 13, &before);

  // Both operations are split the same way, each on its own buffer, so neither can hide an error
  // of the other.
  for (const auto& [first, end] : shares) {
    buffer->fillBorderColumns(*sourceBuffer, first, end);
    extended->extendEdges(first, end);
  }

  Planes expectedColumns = target;
  borderColumnsReference(expectedColumns, source);
  EXPECT_TRUE(sameBits(expectedColumns, *buffer));
  Planes expectedEdges = before;
  extendEdgesReference(expectedEdges);
  EXPECT_TRUE(sameBits(expectedEdges, *extended));
}

INSTANTIATE_TEST_SUITE_P(Geometries, BorderTest, ::testing::ValuesIn(kBorderGeometries));

}  // namespace
