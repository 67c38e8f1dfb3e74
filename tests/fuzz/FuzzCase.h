// One fuzzed render: everything a hostile or careless host can vary, drawn from a seed and a
// case number, and what the render must then show.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testhost/Effect.h"
#include "testhost/Image.h"

namespace fuzz {

// What a case varies beyond a legal render. Each category owns the checks of its faults, so a
// category can be switched on once its faults are fixed.
enum class Category {
  Legal,        // legal frames, layouts, thread counts 0-32, amounts and choices in range
  Times,        // NaN, infinite, huge and negative render times
  Choices,      // choices beyond their labels
  Malformed,    // image descriptions a broken host gives, and clip formats the effect refuses
  Missing,      // host properties and suites the host lacks
  Abort,        // abort raised from a poll on, and for good
  Window,       // render windows inside the frame: nothing written outside them
  Geometry,     // windows outside the frame, empty or inverted, frames of other bounds
  WindowMatch,  // a window's pixels equal the same region of a full render
  AbortOnce,    // abort answered true once, or at random: later steps must not run
  NonFinite,    // NaN, infinite and huge pixels: a finite Output, and NaN colours act as 0
  Amounts,      // amounts beyond their ranges, NaN, infinite: clamped, never a NaN frame
};

struct CategoryInfo {
  Category category;
  const char* name;
};
const std::vector<CategoryInfo>& categoryTable();
const char* nameOf(Category category);

// A double parameter's declared range and a choice's label count, read from the description.
struct ParamSpace {
  struct Amount {
    std::string name;
    double min, max;
  };
  struct Choice {
    std::string name;
    int count;
  };
  std::vector<Amount> amounts;
  std::vector<Choice> choices;
};

enum class AbortKind { None, Always, FromPoll, AtPollOnly, Random };
struct AbortPlan {
  AbortKind kind = AbortKind::None;
  int poll = 0;              // FromPoll, AtPollOnly: the first poll answered true
  double probability = 0.0;  // Random: of each poll answering true
};

enum class ImageFault {
  None,
  NullData,
  ShortRows,
  ZeroRowBytes,
  UnalignedRowBytes,
  OtherDepth,
  OtherComponents,
  InvertedBounds,
  UnknownPixelType,  // clip and image agree on components without a known layout
  OutputClipByte,
  OutputClipAlpha,
  SourceClipHalf,
};

enum class PixelMix { Ordinary, OddButLegal, NonFinite };

struct FuzzCase {
  uint64_t seed = 0;
  uint64_t index = 0;
  Category category = Category::Legal;
  OfxRectI sourceBounds{0, 0, 1, 1};
  OfxRectI outputBounds{0, 0, 1, 1};
  OfxRectI window{0, 0, 1, 1};
  unsigned threads = 1;
  double time = 0.0;
  std::vector<std::pair<std::string, double>> amounts;
  std::vector<std::pair<std::string, int>> choices;
  testhost::ImageLayout layout;
  ImageFault fault = ImageFault::None;
  std::string faultClip;
  int faultRowBytes = 0;  // ShortRows, UnalignedRowBytes
  std::set<std::string> missingProperties;
  std::set<std::string> missingSuites;
  AbortPlan abort;
  PixelMix pixels = PixelMix::Ordinary;
  uint64_t pixelSeed = 0;
  bool nanColoursAsZero = false;  // the Source as a sound host-side conversion would give it
};

// The category is drawn first, from all of them, so that a seed and an index name the same case
// whichever categories a run enables.
FuzzCase makeCase(uint64_t seed, uint64_t index, const ParamSpace& space);
// One line with everything needed to see what the case did.
std::string describe(const FuzzCase& c);
testhost::Image sourceOf(const FuzzCase& c);
// The case's amounts and choices all lie in their declared ranges.
bool paramsInRange(const FuzzCase& c, const ParamSpace& space);

}  // namespace fuzz
