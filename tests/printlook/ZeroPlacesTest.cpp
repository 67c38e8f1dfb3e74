#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "LookCases.h"

namespace {

using Node = std::array<int, 3>;

std::string describe(const Node& node) {
  return "(" + std::to_string(node[0]) + ", " + std::to_string(node[1]) + ", " + std::to_string(node[2]) +
         ")";
}

bool inside(const Node& node, const std::array<std::pair<int, int>, 3>& box) {
  for (int axis = 0; axis < 3; ++axis) {
    if (node[axis] < box[axis].first || node[axis] > box[axis].second) {
      return false;
    }
  }
  return true;
}

// The neighbour one step along an axis, if it lies in the cube.
std::optional<Node> stepped(Node node, int axis, int step) {
  node[axis] += step;
  if (node[axis] < 0 || node[axis] >= kPrintLookSize) {
    return std::nullopt;
  }
  return node;
}

float valueAt(const PrintLookTable& table, const Node& node, int channel) {
  return channelOf(table[nodeIndex(node[0], node[1], node[2])], channel);
}

bool allZero(const PrintLookTable& table, const Node& node, const std::vector<int>& channels) {
  for (const int channel : channels) {
    if (valueAt(table, node, channel) != 0.0f) {
      return false;
    }
  }
  return true;
}

// Calls visit for every node of the cube; stops at the first for which it returns false.
template <typename Visit>
void forEachNode(Visit visit) {
  for (int r = 0; r < kPrintLookSize; ++r) {
    for (int g = 0; g < kPrintLookSize; ++g) {
      for (int b = 0; b < kPrintLookSize; ++b) {
        if (!visit(Node{r, g, b})) {
          return;
        }
      }
    }
  }
}

// The first zero (of all the region's channels) outside its box, or whose run stops before a face.
std::optional<std::string> firstMisplacedZero(const PrintLookTable& table,
                                              const LookDescription::ZeroRegion& region) {
  std::optional<std::string> fault;
  forEachNode([&](const Node& node) {
    if (!allZero(table, node, region.channels)) {
      return true;
    }
    if (!inside(node, region.box)) {
      fault = "zero outside its box at " + describe(node);
      return false;
    }
    for (const auto& [axis, face] : region.faces) {
      const auto next = stepped(node, axis, face == 0 ? -1 : 1);
      if (next && !allZero(table, *next, region.channels)) {
        fault = "run of zeros stops at " + describe(node) + " short of its face";
        return false;
      }
    }
    return true;
  });
  return fault;
}

// The first of node's six neighbours where channel is zero.
std::optional<Node> zeroBeside(const PrintLookTable& table, const Node& node, int channel) {
  for (int axis = 0; axis < 3; ++axis) {
    for (const int step : {-1, 1}) {
      const auto next = stepped(node, axis, step);
      if (next && valueAt(table, *next, channel) == 0.0f) {
        return next;
      }
    }
  }
  return std::nullopt;
}

// The first non-zero value below the rim with no zero of its channel among its six neighbours.
std::optional<std::string> firstLoneSmallValue(const PrintLookTable& table, int channel, float rim) {
  std::optional<std::string> fault;
  forEachNode([&](const Node& node) {
    const float v = valueAt(table, node, channel);
    if (v <= 0.0f || v >= rim || zeroBeside(table, node, channel)) {
      return true;
    }
    fault = std::to_string(v) + " at " + describe(node) + " has no zero beside it";
    return false;
  });
  return fault;
}

// The first value above the top with a zero of its channel among its six neighbours.
std::optional<std::string> firstHighValueBesideZero(const PrintLookTable& table, int channel, float top) {
  std::optional<std::string> fault;
  forEachNode([&](const Node& node) {
    const float v = valueAt(table, node, channel);
    if (v <= top) {
      return true;
    }
    const auto zero = zeroBeside(table, node, channel);
    if (!zero) {
      return true;
    }
    fault = std::to_string(v) + " at " + describe(node) + " lies beside a zero at " + describe(*zero);
    return false;
  });
  return fault;
}

using ZeroPlacesTest = PrintLookTableTest;

TEST_P(ZeroPlacesTest, ZerosLieWhereStated) {
  if (look_.zeroRegions.empty() && !look_.zeroRim && look_.zeroTops.empty()) {
    GTEST_SKIP() << "the look states no zero places";
  }
  for (const auto& region : look_.zeroRegions) {
    const auto fault = firstMisplacedZero(table(), region);
    std::string channels;
    for (const int channel : region.channels) {
      channels += "RGB"[channel];
    }
    EXPECT_FALSE(fault) << channels << ": " << fault.value_or("");
  }
  for (int channel = 0; look_.zeroRim && channel < 3; ++channel) {
    const auto fault = firstLoneSmallValue(table(), channel, *look_.zeroRim);
    EXPECT_FALSE(fault) << "RGB"[channel] << ": " << fault.value_or("");
  }
  for (const auto& [channel, top] : look_.zeroTops) {
    const auto fault = firstHighValueBesideZero(table(), channel, top);
    EXPECT_FALSE(fault) << "RGB"[channel] << ": " << fault.value_or("");
  }
}

INSTANTIATE_TEST_SUITE_P(AllLooks, ZeroPlacesTest, ::testing::ValuesIn(kLooks), lookCaseName);

}  // namespace
