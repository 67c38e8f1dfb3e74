#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "LookCases.h"

namespace {

// The nodes a look gives a value of a channel, listed or chosen; empty when the
// look states the value but not where it lies.
std::set<int> placesOf(const LookDescription& look, int channel, float value) {
  std::set<int> places;
  for (const auto* values : {&look.boundValues, &look.chosenValues}) {
    for (const auto& [key, v] : *values) {
      if (key.second == channel && v == value) {
        places.insert(key.first);
      }
    }
  }
  return places;
}

// The nodes holding a value in one channel.
std::set<int> nodesHolding(const PrintLookTable& table, int channel, float value) {
  std::set<int> nodes;
  for (int index = 0; index < kEntryCount; ++index) {
    if (channelOf(table[index], channel) == value) {
      nodes.insert(index);
    }
  }
  return nodes;
}

using StatedExtremesTest = PrintLookTableTest;

TEST_P(StatedExtremesTest, HoldWhereAndAsOftenAsPlaced) {
  // Where a look places an extreme, those nodes hold it and no other does; zeros
  // are counted among the statistics instead.
  const auto expectHeldAt = [&](int channel, float value, const char* what) {
    const std::set<int> places = placesOf(look_, channel, value);
    if (value > 0.0f && !places.empty()) {
      EXPECT_EQ(nodesHolding(table(), channel, value), places) << what << " of channel " << channel;
    }
  };
  ASSERT_EQ(look_.extremes.size(), 3u);
  for (const auto& [channel, range] : look_.extremes) {
    float smallest = 1.0f, largest = 0.0f;
    for (const float3& entry : table()) {
      smallest = std::min(smallest, channelOf(entry, channel));
      largest = std::max(largest, channelOf(entry, channel));
    }
    EXPECT_EQ(smallest, range.first) << "channel " << channel;
    EXPECT_EQ(largest, range.second) << "channel " << channel;
    expectHeldAt(channel, range.first, "smallest value");
    expectHeldAt(channel, range.second, "largest value");
  }
  for (const auto& [channel, stated] : look_.smallestPositive) {
    float least = 1.0f;
    for (const float3& entry : table()) {
      const float v = channelOf(entry, channel);
      least = v > 0.0f ? std::min(least, v) : least;
    }
    EXPECT_EQ(least, stated) << "channel " << channel;
    expectHeldAt(channel, stated, "smallest positive value");
  }
}

INSTANTIATE_TEST_SUITE_P(AllLooks, StatedExtremesTest, ::testing::ValuesIn(kLooks), lookCaseName);

}  // namespace
