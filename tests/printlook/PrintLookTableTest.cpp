#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "LookCases.h"

namespace {

// Tetrahedral interpolation as the print look stage performs it: clamp (NaN as 0),
// lower corner and fractions, the four corners chosen by the order of the fractions.
std::array<float, 3> tetrahedralLookup(const PrintLookTable& table, std::array<float, 3> rgb) {
  const float s = static_cast<float>(kPrintLookSize - 1);
  std::array<int, 3> lower{};
  std::array<float, 3> fraction{};
  for (int c = 0; c < 3; ++c) {
    const float v = std::isnan(rgb[c]) ? 0.0f : std::min(std::max(rgb[c], 0.0f), 1.0f);
    lower[c] = static_cast<int>(v * s);
    fraction[c] = std::fma(v, s, -static_cast<float>(lower[c]));
  }
  const float fr = fraction[0], fg = fraction[1], fb = fraction[2];
  const bool crg = fr > fg, cgb = fg > fb, crb = fr > fb, cbr = fb > fr, cbg = fb > fg;
  const int i0 = crg && (cgb || crb), i1 = !crg && !cbg, i2 = 1 - (i0 || i1);
  const int i3 = crg || !(cbg || cbr), i4 = !crg || cgb, i5 = 1 - (i3 && i4);
  const float fmax = std::max({fr, fg, fb}), fmin = std::min({fr, fg, fb});
  const float fmid = fr + fg + fb - fmax - fmin;
  const float w0 = 1 - fmax, w1 = fmax - fmid, w2 = fmid - fmin, w3 = fmin;
  const auto at = [&](int dr, int dg, int db) {
    const int top = kPrintLookSize - 1;
    return table[nodeIndex(std::min(lower[0] + dr, top), std::min(lower[1] + dg, top),
                           std::min(lower[2] + db, top))];
  };
  const float3 lut0 = at(0, 0, 0), lut1 = at(i0, i1, i2), lut2 = at(i3, i4, i5), lut3 = at(1, 1, 1);
  std::array<float, 3> out{};
  for (int c = 0; c < 3; ++c) {
    out[c] =
        std::fma(w0, channelOf(lut0, c),
                 std::fma(w1, channelOf(lut1, c), std::fma(w2, channelOf(lut2, c), w3 * channelOf(lut3, c))));
  }
  return out;
}

bool onNode(const std::array<float, 3>& input) {
  return std::all_of(input.begin(), input.end(), [](float v) {
    const float position = std::min(std::max(v, 0.0f), 1.0f) * (kPrintLookSize - 1);
    return position == std::floor(position);
  });
}

TEST_P(PrintLookTableTest, DescriptionNamesThisTable) {
  EXPECT_EQ(look_.tableName, GetParam().tableName);
}

TEST_P(PrintLookTableTest, HoldsExactlyOneEntryPerNode) {
  EXPECT_EQ(table().size(), static_cast<size_t>(kEntryCount));
  EXPECT_EQ(table().capacity(), table().size());
}

TEST_P(PrintLookTableTest, BoundValuesHoldExactly) {
  ASSERT_FALSE(look_.boundValues.empty());
  for (const auto& [key, expected] : look_.boundValues) {
    const auto [index, channel] = key;
    EXPECT_EQ(channelOf(table()[index], channel), expected)
        << "entry " << index / 1089 << ", " << index / 33 % 33 << ", " << index % 33 << " channel "
        << channel;
  }
}

TEST_P(PrintLookTableTest, EveryValueIsACodeValueBelowOne) {
  // A six-decimal rounding of n / levels lies within 0.5e-6 of it; the float
  // nearest to that decimal adds at most a few e-8.
  const double margin = 0.56e-6 * look_.levels;
  for (const float3& entry : table()) {
    for (int channel = 0; channel < 3; ++channel) {
      const float v = channelOf(entry, channel);
      ASSERT_TRUE(std::isfinite(v));
      ASSERT_GE(v, 0.0f);
      ASSERT_LT(v, 1.0f);
      ASSERT_FALSE(std::signbit(v));
      const double code = static_cast<double>(v) * look_.levels;
      ASSERT_LE(std::abs(code - std::round(code)), margin) << v;
    }
  }
}

TEST_P(PrintLookTableTest, StatedLookupsHold) {
  for (const auto& lookup : look_.lookups) {
    const auto result = tetrahedralLookup(table(), lookup.input);
    // On a node the lookup returns the entry itself; between nodes the stated
    // six-decimal result is itself rounded.
    const float tolerance = onNode(lookup.input) ? 0.0f : 2e-6f;
    for (int c = 0; c < 3; ++c) {
      if (lookup.expected[c]) {
        EXPECT_NEAR(result[c], *lookup.expected[c], tolerance)
            << "input " << lookup.input[0] << ", " << lookup.input[1] << ", " << lookup.input[2]
            << " channel " << c;
      }
    }
  }
}

TEST_P(PrintLookTableTest, GreyBetweenNodesInterpolatesTheDiagonal) {
  for (const int node : {0, 7, 16, 31}) {
    const float t = 0.25f;
    const float v = (static_cast<float>(node) + t) / (kPrintLookSize - 1);
    const auto result = tetrahedralLookup(table(), {v, v, v});
    const float3 lower = table()[nodeIndex(node, node, node)];
    const float3 upper = table()[nodeIndex(node + 1, node + 1, node + 1)];
    for (int c = 0; c < 3; ++c) {
      const float expected = (1 - t) * channelOf(lower, c) + t * channelOf(upper, c);
      EXPECT_NEAR(result[c], expected, 1e-6f) << "node " << node << " channel " << c;
    }
  }
}

// Value of one channel at grey node k (entry (k, k, k)).
float greyValue(const PrintLookTable& table, int k, int channel) {
  return channelOf(table[nodeIndex(k, k, k)], channel);
}

// The largest second difference per node step that the bound grey nodes of a
// channel force on any curve through them: a divided second difference over
// three bound nodes is a weighted mean of the unit second differences between them.
double forcedGreyBend(const LookDescription& look, int channel) {
  std::vector<std::pair<int, double>> bound;
  for (int k = 0; k < kPrintLookSize; ++k) {
    const auto found = look.boundValues.find({nodeIndex(k, k, k), channel});
    if (found != look.boundValues.end()) {
      bound.emplace_back(k, found->second);
    }
  }
  double forced = 0.0;
  for (size_t i = 2; i < bound.size(); ++i) {
    const auto [a, va] = bound[i - 2];
    const auto [b, vb] = bound[i - 1];
    const auto [c, vc] = bound[i];
    const double divided = 2.0 * ((vc - vb) / (c - b) - (vb - va) / (b - a)) / (c - a);
    forced = std::max(forced, std::abs(divided));
  }
  return forced;
}

TEST_P(PrintLookTableTest, GreyAxisNeverFalls) {
  // A raised black floor holds the first grey nodes level, so rises need not be strict.
  for (int channel = 0; channel < 3; ++channel) {
    for (int k = 0; k + 1 < kPrintLookSize; ++k) {
      EXPECT_GE(greyValue(table(), k + 1, channel), greyValue(table(), k, channel))
          << "grey node " << k << " channel " << channel;
    }
  }
}

TEST_P(PrintLookTableTest, GreyAxisBendsNoMoreThanItsBoundNodesForce) {
  // A smooth curve between bound nodes four steps apart bends up to a few
  // thousandths more than its nodes force; nodes pulled back onto a field that
  // was moved between them leave a saw bending ten times that, banding grey ramps.
  constexpr double kSlack = 0.005;
  for (int channel = 0; channel < 3; ++channel) {
    const double limit = forcedGreyBend(look_, channel) + kSlack;
    for (int k = 1; k + 1 < kPrintLookSize; ++k) {
      const double bend = static_cast<double>(greyValue(table(), k + 1, channel)) -
                          2.0 * greyValue(table(), k, channel) + greyValue(table(), k - 1, channel);
      EXPECT_LE(std::abs(bend), limit) << "grey node " << k << " channel " << channel;
    }
  }
}

TEST_P(PrintLookTableTest, BlackFloorHoldsOnlyOnItsBlock) {
  if (!look_.hasBlackFloor) {
    GTEST_SKIP() << "this look has no black floor";
  }
  const float3 black = table()[0];
  const auto isBlack = [&](const float3& e) { return e.x == black.x && e.y == black.y && e.z == black.z; };
  for (int index = 0; index < kEntryCount; ++index) {
    const int r = index / 1089, g = index / 33 % 33, b = index % 33;
    EXPECT_EQ(isBlack(table()[index]), inBlackFloor(r, g, b)) << r << ", " << g << ", " << b;
  }
  // Grey inputs up to node 2 read the floor, exactly on the nodes and within
  // rounding of the interpolation between them.
  for (const float v : {0.0f, 0.01f, 0.03125f, 0.05f, 0.0625f}) {
    const auto result = tetrahedralLookup(table(), {v, v, v});
    EXPECT_FLOAT_EQ(result[0], black.x);
    EXPECT_FLOAT_EQ(result[1], black.y);
    EXPECT_FLOAT_EQ(result[2], black.z);
  }
}

TEST_P(PrintLookTableTest, OutOfRangeAndNanInputsReadTheClampedNode) {
  const float nan = std::nanf("");
  const struct {
    std::array<float, 3> input;
    int r, g, b;
  } cases[] = {
      {{-1.0f, -1.0f, -1.0f}, 0, 0, 0}, {{2.0f, 2.0f, 2.0f}, 32, 32, 32}, {{1.5f, 2.0f, 1.0f}, 32, 32, 32},
      {{1.2f, -0.1f, 0.5f}, 32, 0, 16}, {{nan, 1.0f, nan}, 0, 32, 0},     {{nan, nan, nan}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto result = tetrahedralLookup(table(), c.input);
    const float3 entry = table()[nodeIndex(c.r, c.g, c.b)];
    EXPECT_EQ(result[0], entry.x);
    EXPECT_EQ(result[1], entry.y);
    EXPECT_EQ(result[2], entry.z);
  }
}

// The channels of three values from largest to smallest ("rgb" for r > g > b), or
// empty when two are equal.
std::string channelOrder(const std::array<float, 3>& values) {
  if (values[0] == values[1] || values[1] == values[2] || values[0] == values[2]) {
    return "";
  }
  const auto channel = [](char name) { return name == 'r' ? 0 : name == 'g' ? 1 : 2; };
  std::string order = "rgb";
  std::sort(order.begin(), order.end(),
            [&](char a, char b) { return values[channel(a)] > values[channel(b)]; });
  return order;
}

TEST_P(PrintLookTableTest, HuesKeepTheirChannelOrderAsOftenAsStated) {
  if (look_.orderShares.empty()) {
    GTEST_SKIP() << "this look states no per-order shares";
  }
  // Fitting each channel's stated distribution on its own reorders channels that lie
  // close together (dark, near-neutral or near a border between two orders), a few
  // points of a share; a hue that turns across its order, as reds turned green-yellow,
  // moves its share by tens of points.
  constexpr double kTolerance = 12.0;
  std::map<std::string, std::pair<int, int>> keptOfTotal;
  for (int index = 0; index < kEntryCount; ++index) {
    const std::string input =
        channelOrder({static_cast<float>(index / 1089), static_cast<float>(index / 33 % 33),
                      static_cast<float>(index % 33)});
    if (!input.empty()) {
      const float3 entry = table()[index];
      auto& [kept, total] = keptOfTotal[input];
      kept += channelOrder({entry.x, entry.y, entry.z}) == input;
      ++total;
    }
  }
  for (const auto& [order, stated] : look_.orderShares) {
    const auto [kept, total] = keptOfTotal[order];
    ASSERT_GT(total, 0) << order;
    EXPECT_NEAR(100.0 * kept / total, stated, kTolerance) << "inputs " << order;
  }
}

INSTANTIATE_TEST_SUITE_P(AllLooks, PrintLookTableTest, ::testing::ValuesIn(kLooks), lookCaseName);

TEST(PrintLookKeyScheme, EachStockAndGenerationHasItsOwnTable) {
  // clang-format off
  const struct {
    const PrintLookTable* tamra4;
    const PrintLookTable* tamra3;
  } byStock[] = {
      {&printLookPremiereTamra4,    &printLookPremiereTamra3},
      {&printLookClassicTamra4,     &printLookClassicTamra3},
      {&printLookLiveTamra4,        &printLookLiveTamra3},
      {&printLookReversalTamra4,    &printLookReversalTamra3},
      {&printLookBleachBypassTamra4, &printLookBleachBypassTamra3},
  };
  // clang-format on
  std::set<const PrintLookTable*> seen;
  for (int stock = 0; stock < 5; ++stock) {
    for (const int space : {0, 1}) {
      EXPECT_EQ(findPrintLookTable(stock, space), byStock[stock].tamra4) << stock << ", " << space;
    }
    for (const int space : {2, 3}) {
      EXPECT_EQ(findPrintLookTable(stock, space), byStock[stock].tamra3) << stock << ", " << space;
    }
    seen.insert(byStock[stock].tamra3);
    seen.insert(byStock[stock].tamra4);
  }
  EXPECT_EQ(seen.size(), 10u);
}

TEST(PrintLookKeyScheme, OtherIoSpacesSelectTamra4) {
  for (const int space : {-1, 4, 100, -2147483647 - 1}) {
    EXPECT_EQ(findPrintLookTable(0, space), &printLookPremiereTamra4) << space;
    EXPECT_EQ(findPrintLookTable(4, space), &printLookBleachBypassTamra4) << space;
  }
}

TEST(PrintLookKeyScheme, UnknownPrintStockHasNoTable) {
  for (const int stock : {5, -1, 100}) {
    for (const int space : {0, 2}) {
      EXPECT_EQ(findPrintLookTable(stock, space), nullptr) << stock << ", " << space;
    }
  }
}

TEST(PrintLookKeyScheme, NoTwoTablesAreEqual) {
  for (size_t i = 0; i < std::size(kLooks); ++i) {
    for (size_t j = i + 1; j < std::size(kLooks); ++j) {
      const auto& a = *kLooks[i].table;
      const auto& b = *kLooks[j].table;
      EXPECT_FALSE(
          std::equal(a.begin(), a.end(), b.begin(),
                     [](const float3& x, const float3& y) { return x.x == y.x && x.y == y.y && x.z == y.z; }))
          << kLooks[i].tableName << " and " << kLooks[j].tableName;
    }
  }
}

}  // namespace
