/*
 * Parses a look description, a text with one statement per line, into the values, lookups and zero
 * rules that tests hold a table to. The first word of a line picks a reader, which takes the
 * remaining words from the same stream in a fixed order and stores them in the result. Nodes are
 * keyed by their flat table index and channels by 0 to 2.
 */
#include "LookDescription.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "PrintLookTable.h"

namespace {

constexpr char kChannels[] = "RGB";

int channelIndex(const std::string& name) {
  const std::string channels = kChannels;
  const auto position = channels.find(name);
  // The length check is needed because find matches substrings: "RG" and the empty string would
  // both be found at position 0.
  if (name.size() != 1 || position == std::string::npos) {
    throw std::runtime_error("bad channel name " + name);
  }
  return static_cast<int>(position);
}

// strtof gives the float nearest to the decimal, as the generated sources do.
float toFloat(const std::string& text) {
  return std::strtof(text.c_str(), nullptr);
}

// Assignment through the key means that a later statement about the same node and channel replaces
// an earlier one.
void bind(LookDescription& look, int r, int g, int b, int channel, const std::string& text) {
  look.boundValues[{nodeIndex(r, g, b), channel}] = toFloat(text);
}

void readEntry(LookDescription& look, std::istringstream& words) {
  int r, g, b;
  words >> r >> g >> b;
  for (int channel = 0; channel < 3; ++channel) {
    std::string text;
    words >> text;
    bind(look, r, g, b, channel, text);
  }
}

void readValue(LookDescription& look, std::istringstream& words) {
  int r, g, b;
  std::string channel, text;
  words >> r >> g >> b >> channel >> text;
  bind(look, r, g, b, channelIndex(channel), text);
}

// Both ends of the b range are included: "R 0 1 2 5" binds four nodes, b = 2 to 5, to 0 in the red
// channel.
void readZeros(LookDescription& look, std::istringstream& words) {
  std::string channel;
  int r, g, firstB, lastB;
  words >> channel >> r >> g >> firstB >> lastB;
  for (int b = firstB; b <= lastB; ++b) {
    bind(look, r, g, b, channelIndex(channel), "0");
  }
}

void readFloor(LookDescription& look, std::istringstream& words) {
  std::array<std::string, 3> floor;
  words >> floor[0] >> floor[1] >> floor[2];
  look.hasBlackFloor = true;
  // Coordinates 0 to 3 cover the whole floor region. Of these 64 nodes, 8 fall outside it (g = 3
  // with b = 2 or 3), so 56 nodes get the three floor values.
  for (int r = 0; r < 4; ++r) {
    for (int g = 0; g < 4; ++g) {
      for (int b = 0; b < 4; ++b) {
        if (inBlackFloor(r, g, b)) {
          for (int channel = 0; channel < 3; ++channel) {
            bind(look, r, g, b, channel, floor[channel]);
          }
        }
      }
    }
  }
}

void readBound(LookDescription& look, std::istringstream& words) {
  std::string channel, low, high;
  words >> channel >> low >> high;
  look.extremes[channelIndex(channel)] = {toFloat(low), toFloat(high)};
}

// A statement of one value per channel: the channel's name, then the value.
void readChannelValue(std::map<int, float>& values, std::istringstream& words) {
  std::string channel, text;
  words >> channel >> text;
  values[channelIndex(channel)] = toFloat(text);
}

// Kept apart from the bound values, since here the description vouches for the value but not for
// its place.
void readChosenValue(LookDescription& look, std::istringstream& words) {
  int r, g, b;
  std::string channel, text;
  words >> r >> g >> b >> channel >> text;
  look.chosenValues[{nodeIndex(r, g, b), channelIndex(channel)}] = toFloat(text);
}

void readLookup(LookDescription& look, std::istringstream& words) {
  LookDescription::Lookup lookup;
  for (float& component : lookup.input) {
    std::string text;
    words >> text;
    component = toFloat(text);
  }
  for (auto& expected : lookup.expected) {
    std::string text;
    words >> text;
    // A dash leaves the optional empty, meaning that the description states no result for that
    // channel.
    if (text != "-") {
      expected = toFloat(text);
    }
  }
  look.lookups.push_back(lookup);
}

// Reads channel letters run together, then a low and high pair for r, g and b, then any number of
// faces. "RG" becomes channels 0 and 1, and a face "g=32" is stored as axis 1 with coordinate 32.
// Axis letters are lower case, channel letters upper case.
void readZeroRegion(LookDescription& look, std::istringstream& words) {
  LookDescription::ZeroRegion region;
  std::string channels;
  words >> channels;
  for (const char name : channels) {
    region.channels.push_back(channelIndex(std::string(1, name)));
  }
  for (auto& [low, high] : region.box) {
    words >> low >> high;
  }
  const std::string axes = "rgb";
  std::string face;
  while (words >> face) {
    region.faces[static_cast<int>(axes.find(face.at(0)))] = std::stoi(face.substr(face.find('=') + 1));
  }
  look.zeroRegions.push_back(region);
}

void readTarget(LookDescription& look, std::istringstream& words) {
  std::string kind, order;
  double share = 0.0;
  words >> kind;
  // Only this kind of target is stored, and only if both the order and the share were read; other
  // kinds are passed over.
  if (kind == "order_kept_in" && words >> order >> share) {
    look.orderShares[order] = share;
  }
}

}  // namespace

// Blue varies fastest, then green, then red: with a size of 33, node (1, 2, 3) is (33 + 2) * 33 +
// 3 = 1158. Coordinates must stay below the size, or the index lands on another node.
int nodeIndex(int r, int g, int b) {
  return (r * kPrintLookSize + g) * kPrintLookSize + b;
}

// A 4-node cube at the black corner with an edge cut away: (0, 3, 1) is inside, (0, 3, 2) is not.
bool inBlackFloor(int r, int g, int b) {
  return r <= 3 && g <= 3 && b <= 3 && !(g == 3 && b >= 2);
}

LookDescription readLookDescription(const std::string& path) {
  std::ifstream stream(path);
  if (!stream) {
    throw std::runtime_error("cannot read " + path);
  }
  LookDescription look;
  std::string line;
  while (std::getline(stream, line)) {
    // Drops a trailing comment; without a '#', find returns npos and the whole line is kept. Blank
    // and comment-only lines leave the keyword empty and match no branch.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string kind;
    words >> kind;
    if (kind == "table") {
      words >> look.tableName;
    } else if (kind == "levels") {
      words >> look.levels;
    } else if (kind == "entry") {
      readEntry(look, words);
    } else if (kind == "value") {
      readValue(look, words);
    } else if (kind == "zeros") {
      readZeros(look, words);
    } else if (kind == "floor") {
      readFloor(look, words);
    } else if (kind == "bound") {
      readBound(look, words);
    } else if (kind == "positive") {
      readChannelValue(look.smallestPositive, words);
    } else if (kind == "pin" || kind == "local") {
      readChosenValue(look, words);
    } else if (kind == "lookup") {
      readLookup(look, words);
    } else if (kind == "target") {
      readTarget(look, words);
    } else if (kind == "zero_region") {
      readZeroRegion(look, words);
    } else if (kind == "zero_rim") {
      std::string text;
      words >> text;
      look.zeroRim = toFloat(text);
    } else if (kind == "zero_top") {
      readChannelValue(look.zeroTops, words);
    }
  }
  return look;
}
