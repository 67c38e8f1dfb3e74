/*
 * Checks the colour curves against known numbers, then the tables built by the library, then the
 * CPU and GPU forms of reading those tables. The curve tests call the functions directly, while
 * the table tests read one shared constant set that is built on first use, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ColorCurves.h"
#include "ConversionTables.h"
#include "LutLookup.h"

namespace {

using namespace pixelmath;

// Sizes the two raw tables before the fill calls, which receive only a pointer and so cannot
// allocate; the four Lut1D objects are passed by reference and filled by their builder.
struct InstanceTables {
  std::vector<float> decode = std::vector<float>(kCodeIndexedEntries);
  std::vector<float> encode = std::vector<float>(kLinRangeEntries);
  Lut1D kessa3ToKessa4, kessa4ToKessa3, linToKessa4, kessa3ToLin;
  InstanceTables() {
    fillDecodeLogLUT(decode.data());
    fillEncodeLogLUT(encode.data());
    buildConversionLuts(kessa3ToKessa4, kessa4ToKessa3, linToKessa4, kessa3ToLin);
  }
};

// Built once per process and then only read, so tests share the cost of filling the tables.
const InstanceTables& tables() {
  static const InstanceTables instance;
  return instance;
}

TEST(ColorCurves, Kessa4PassesThroughItsAnchors) {
  EXPECT_EQ(kessa4Decode(0.092864126f, 800.0f), 0.0f);
  EXPECT_EQ(kessa4Encode(0.0f, 800.0f), 0.092864126f);
  const float grey = kessa4Encode(0.18f, 800.0f);
  EXPECT_NEAR(grey, 0.278396f, 1e-6f);
  EXPECT_NEAR(kessa4Decode(grey, 800.0f), 0.18f, 1e-7f);
}

// The lowest input here, -0.018057, is what code 0 decodes to. Anything lower, minus infinity and
// NaN included, must give exactly the same result; a NaN result would fail, since NaN never
// compares equal.
TEST(ColorCurves, Kessa4EncodeFloorsEverythingBelowCodeZero) {
  const float floor = kessa4Encode(-0.018057f, 800.0f);
  EXPECT_NEAR(floor, 0.0f, 1e-7f);
  for (float x : {-0.02f, -1.0f, -1e30f, -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(kessa4Encode(x, 800.0f), floor) << x;
}

TEST(ColorCurves, Kessa3RoundTripsGreyAndNeverGoesNegative) {
  const float grey = kessa3Encode(0.18f);
  EXPECT_NEAR(grey, 0.391007f, 1e-6f);
  EXPECT_NEAR(kessa3Decode(grey), 0.18f, 1e-6f);
  EXPECT_EQ(kessa3Encode(-10.0f), 0.0f);
}

// Code-indexed entry i stands for code i / 65535, so entry 65535 is code 1.0 and entry 68811 is
// about code 1.05. Code 0 decodes to a negative linear value, yet its Kessa3 entry must be exactly
// 0.
TEST(ConversionTables, EdgeEntries) {
  const InstanceTables& t = tables();
  EXPECT_NEAR(t.decode[0], -0.018057f, 1e-6f);
  EXPECT_NEAR(t.decode[65535], 469.8f, 0.05f);
  EXPECT_NEAR(t.decode[68811], 801.98f, 0.05f);
  EXPECT_EQ(t.encode[0], 0.092864126f);
  EXPECT_NEAR(t.encode[262143], 0.99984f, 1e-5f);
  EXPECT_EQ(t.kessa4ToKessa3.table[0], 0.0f);
  EXPECT_NEAR(t.kessa4ToKessa3.table[65535], 1.2301f, 1e-3f);
  // ASSERT ends the test at the first negative entry instead of reporting thousands of them.
  for (float v : t.kessa4ToKessa3.table) ASSERT_GE(v, 0.0f);
}

TEST(ConversionTables, ShapesAndFlags) {
  const InstanceTables& t = tables();
  struct Case {
    const Lut1D& lut;
    size_t entries;
    bool isLinRange;
  } cases[] = {{t.kessa3ToKessa4, kCodeIndexedEntries, false},
               {t.kessa4ToKessa3, kCodeIndexedEntries, false},
               {t.linToKessa4, kLinRangeEntries, true},
               {t.kessa3ToLin, kCodeIndexedEntries, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.lut.table.size(), c.entries);
    EXPECT_EQ(c.lut.isLinRange, c.isLinRange);
    EXPECT_FALSE(c.lut.bypass);
  }
  EXPECT_EQ(t.linToKessa4.table, t.encode);
}

// Exact comparison: a table that depended on earlier calls or uninitialised memory could differ
// between two instances.
TEST(ConversionTables, TwoInstancesComputeIdenticalTables) {
  const InstanceTables other;
  EXPECT_EQ(other.decode, tables().decode);
  EXPECT_EQ(other.kessa3ToLin.table, tables().kessa3ToLin.table);
}

// The CPU clamps a position to its upper bound first and the kernels to the lower bound first:
// the two forms agree everywhere but on NaN, which reads the last entry on the CPU and entry 0 on
// the GPU.
TEST(TableLookup, CodeIndexedClampsByBackEnd) {
  const std::vector<float>& table = tables().decode;
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float v;
    size_t cpuEntry, gpuEntry;
  } cases[] = {{1.0f, 65535, 65535},
               {68811.0f / 65535.0f, 68811, 68811},
               {2.0f, 68811, 68811},
               {inf, 68811, 68811},
               {std::numeric_limits<float>::quiet_NaN(), 68811, 0},
               {0.0f, 0, 0},
               {-1.0f, 0, 0},
               {-inf, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(lookupCodeIndexedCpu(table.data(), c.v), table[c.cpuEntry]) << c.v;
    EXPECT_EQ(lookupCodeIndexedGpu(table.data(), c.v), table[c.gpuEntry]) << c.v;
  }
}

// Linear x sits at position x * 262143 / 469. The highest result expected is entry 262142, one
// short of the final entry, even for 1e9.
TEST(TableLookup, LinRangeInterpolatesAndClampsByBackEnd) {
  const std::vector<float>& table = tables().encode;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (auto lookup : {lookupLinRangeCpu, lookupLinRangeGpu}) {
    EXPECT_EQ(lookup(table.data(), -5.0f), table[0]);
    EXPECT_EQ(lookup(table.data(), 469.0f * 262142.0f / 262143.0f), table[262142]);
    EXPECT_EQ(lookup(table.data(), 1e9f), table[262142]);
    // Half-way between positions 1000 and 1001.
    const float halfway = (1000.5f * 469.0f) / 262143.0f;
    // Position 1000.5 is x of about 1.79; the tolerance absorbs rounding in both the position and
    // the blend.
    EXPECT_NEAR(lookup(table.data(), halfway), 0.5f * (table[1000] + table[1001]), 2e-7f);
  }
  EXPECT_EQ(lookupLinRangeCpu(table.data(), nan), table[262142]);
  EXPECT_EQ(lookupLinRangeGpu(table.data(), nan), table[0]);
}

}  // namespace
