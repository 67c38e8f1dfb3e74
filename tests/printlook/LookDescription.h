#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a look description states of its table: the values that must hold
// exactly and the lookups with their stated results.
struct LookDescription {
  struct Lookup {
    std::array<float, 3> input;
    std::array<std::optional<float>, 3> expected;
  };

  std::string tableName;
  int levels = 65535;
  bool hasBlackFloor = false;
  // (entry index, channel) -> the float nearest to the stated six-decimal value.
  std::map<std::pair<int, int>, float> boundValues;
  std::vector<Lookup> lookups;
  // Per channel: the stated smallest and largest value, and the smallest value
  // above 0 where one is stated.
  std::map<int, std::pair<float, float>> extremes;
  std::map<int, float> smallestPositive;
  // (entry index, channel) -> a value the look places where only the value is
  // stated, not its place.
  std::map<std::pair<int, int>, float> chosenValues;
  // Input channel order, largest first ("rgb": r > g > b) -> stated percentage of the
  // nodes of that order whose output keeps it.
  std::map<std::string, double> orderShares;

  // Where zeros may lie: one channel (or two, both 0 at once) is 0 only inside the
  // box, and each run of its zeros along an axis with a face reaches that face.
  struct ZeroRegion {
    std::vector<int> channels;
    std::array<std::pair<int, int>, 3> box;
    std::map<int, int> faces;  // axis -> coordinate of the face its runs reach
  };
  std::vector<ZeroRegion> zeroRegions;
  // A non-zero value below this has a zero of its channel among its six neighbours.
  std::optional<float> zeroRim;
  // Channel -> the most a value with a zero of that channel among its six neighbours may be.
  std::map<int, float> zeroTops;
};

LookDescription readLookDescription(const std::string& path);

int nodeIndex(int r, int g, int b);
bool inBlackFloor(int r, int g, int b);
