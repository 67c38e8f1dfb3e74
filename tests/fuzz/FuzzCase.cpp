/*
 * Draws a fuzz case from a seed and an index, describes it in one line and paints its Source.
 * makeCase picks a category, fills in a legal case and lets applyCategory break what that category
 * is about, with a single generator running through all three steps. The order and number of
 * draws, and the order of the tables drawn from, are therefore part of what a seed and an index
 * mean: changing them gives old indices other cases. sourceOf uses a second generator seeded from
 * pixelSeed, so a case's pixels can be made again from the case alone.
 */
#include "FuzzCase.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <sstream>

#include "Rng.h"

namespace fuzz {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kRowsPerPollEstimate = 4;  // polls per frame row, over-estimated so polls reach the end

// makeCase picks evenly from this table, so its order and length decide which category an index
// gets, and an entry listed twice would come up twice as often.
const std::vector<CategoryInfo> kCategories = {
    {Category::Legal, "legal"},
    {Category::Times, "times"},
    {Category::Choices, "choices"},
    {Category::Malformed, "malformed"},
    {Category::Missing, "missing"},
    {Category::Abort, "abort"},
    {Category::Window, "window"},
    {Category::Geometry, "geometry"},
    {Category::WindowMatch, "windowmatch"},
    {Category::AbortOnce, "abortonce"},
    {Category::NonFinite, "nonfinite"},
    {Category::Amounts, "amounts"},
};

// Properties a host may lack; some every image, render or instance needs, some it may go without.
const std::vector<std::string> kMissableProperties = {
    kOfxImagePropData,
    kOfxImagePropBounds,
    kOfxImagePropRowBytes,
    kOfxImageEffectPropPixelDepth,
    kOfxImageEffectPropComponents,
    kOfxImageEffectPropRenderScale,
    kOfxImageEffectPropFieldToRender,
    kOfxImageEffectPropRenderWindow,
    kOfxPropTime,
    kOfxImageEffectPropSequentialRenderStatus,
    kOfxImageEffectPropInteractiveRenderStatus,
    kOfxImageEffectPropRenderQualityDraft,
    "OfxImageEffectPropOpenCLEnabled",
    "OfxImageEffectPropCudaEnabled",
    "OfxImageEffectPropMetalEnabled",
    "OfxImageEffectPropCudaStream",
    kOfxImageEffectPropSupportsOverlays,
    "OfxImageEffectPropCudaStreamSupported",
    "OfxImageEffectPropOpenCLRenderSupported",
    kOfxImageClipPropConnected,
    kOfxParamPropEnabled,
    kOfxImageEffectPropContext,
};
const std::vector<std::string> kMissableSuites = {
    kOfxPropertySuite, kOfxImageEffectSuite, kOfxParameterSuite, kOfxMemorySuite,    kOfxMultiThreadSuite,
    kOfxMessageSuite,  "OfxProgressSuite",   "OfxTimeLineSuite", "OfxInteractSuite",
};
// 0x1p63 and 9.3e18 lie just past the largest 64-bit integer, about 9.22e18, and -9.3e18 below the
// smallest. 4294967296.5 is 2^32 plus a half, beyond 32 bits but still a time with a fraction.
const std::vector<double> kExtremeTimes = {kNaN,   kInf, -kInf,  1e300,        -1e300, 9.3e18, -9.3e18,
                                           0x1p63, -0.0, 5e-324, 4294967296.5, -1.5,   -7.0};
// 3.5e38 fits a double but not a float, whose largest value is about 3.4e38, and 1e-320 becomes
// zero as a float. Values such as 1.5 or 2.0 may lie inside a parameter's range, so a case that
// drew them can still be legal.
const std::vector<double> kExtremeAmounts = {kNaN,   kInf, -kInf, 3.5e38, 1e300,  -1e300, 3e9,
                                             0x1p31, -5.0, 1.5,   2.0,    1e-320, -0.0};
struct NamedFault {
  ImageFault fault;
  const char* name;
};
// Holds every fault but None, so a Malformed case always carries one.
const std::vector<NamedFault> kFaults = {
    {ImageFault::NullData, "null data"},
    {ImageFault::ShortRows, "short rows"},
    {ImageFault::ZeroRowBytes, "zero row bytes"},
    {ImageFault::UnalignedRowBytes, "unaligned rows"},
    {ImageFault::OtherDepth, "other depth"},
    {ImageFault::OtherComponents, "other components"},
    {ImageFault::InvertedBounds, "inverted bounds"},
    {ImageFault::UnknownPixelType, "unknown pixel type"},
    {ImageFault::OutputClipByte, "Output clip byte"},
    {ImageFault::OutputClipAlpha, "Output clip alpha"},
    {ImageFault::SourceClipHalf, "Source clip half"},
};

// Gives "none" for a fault that the table does not list.
const char* faultName(ImageFault fault) {
  for (const NamedFault& named : kFaults)
    if (named.fault == fault) return named.name;
  return "none";
}

// One draw in ten gives a sliver of 1 to 4, about one in twenty a large side, and the rest 1 to
// usual; with usual 96 the large ones reach 384. The result is at least 1, which innerWindow and
// breakGeometry need.
int side(Rng& rng, int usual) {
  if (rng.chance(0.1)) return rng.between(1, 4);
  if (rng.chance(0.05)) return rng.between(usual, 4 * usual);
  return rng.between(1, usual);
}

// Both ends get draws of their own, min 15% and max 15% of what remains (12.75%), because a
// uniform draw would hardly ever land on them.
double legalAmount(Rng& rng, const ParamSpace::Amount& amount) {
  if (rng.chance(0.15)) return amount.min;
  if (rng.chance(0.15)) return amount.max;
  return rng.uniform(amount.min, amount.max);
}

// Bounds are half-open and must hold at least one pixel. Drawing the far corner from one past the
// near one keeps the window non-empty and inside: with x from 0 to 10, x1 = 9 forces x2 = 10. The
// braces fix the order of the draws from left to right, which the arguments of a function call
// would not.
OfxRectI innerWindow(Rng& rng, const OfxRectI& bounds) {
  const int x1 = rng.between(bounds.x1, bounds.x2 - 1), y1 = rng.between(bounds.y1, bounds.y2 - 1);
  return {x1, y1, rng.between(x1 + 1, bounds.x2), rng.between(y1 + 1, bounds.y2)};
}

FuzzCase legalCase(Rng& rng, const ParamSpace& space) {
  FuzzCase c;
  // All three rectangles start equal and at the origin. breakGeometry relies on this when it reads
  // x2 and y2 as width and height.
  c.sourceBounds = c.outputBounds = c.window = {0, 0, side(rng, 96), side(rng, 64)};
  c.threads = static_cast<unsigned>(rng.between(0, 32));
  c.time = rng.chance(0.3) ? rng.between(-50, 5000) : rng.uniform(-100.0, 1000.0);
  for (const ParamSpace::Amount& amount : space.amounts)
    c.amounts.emplace_back(amount.name, legalAmount(rng, amount));
  for (const ParamSpace::Choice& choice : space.choices)
    c.choices.emplace_back(choice.name, rng.between(0, choice.count - 1));
  if (rng.chance(0.5)) c.layout = {4 * rng.between(0, 8), rng.chance(0.5)};
  c.pixels = rng.chance(0.3) ? PixelMix::OddButLegal : PixelMix::Ordinary;
  // Besides seeding the pixels, this value decides random abort answers and picks between two
  // wrong formats in Rig.cpp, so those need no draws here.
  c.pixelSeed = rng.next();
  return c;
}

// Valid choices run from 0 to count - 1, so count is the first one beyond. The last candidate,
// from -100 to 100, can land in range again, so a Choices case is not sure to hold a bad choice;
// paramsInRange tells.
int beyondChoice(Rng& rng, int count) {
  return rng.pick(std::vector<int>{-1, count, count + 1, INT_MIN, INT_MAX, rng.between(-100, 100)});
}

void breakGeometry(Rng& rng, FuzzCase& c) {
  const int w = c.sourceBounds.x2, h = c.sourceBounds.y2;
  switch (rng.between(0, 5)) {
    // The right edge always passes the frame by at least one column, while the other edges may
    // stay inside: for w = 10, x1 is -8 to 9 and x2 is 11 to 18.
    case 0:  // partly outside
      c.window = {rng.between(-8, w - 1), rng.between(-8, h - 1), w + rng.between(1, 8),
                  h + rng.between(0, 8)};
      break;
    // Starts one column past the frame and is at least one column wide, so it is a proper window
    // that shares no pixel with the frame.
    case 1:  // wholly outside
      c.window = {w + 1, 0, w + rng.between(2, 9), h};
      break;
    case 2: {  // empty
      const int x = rng.between(0, w);
      c.window = {x, 0, x, h};
      break;
    }
    // Only x is inverted: x1 is w and x2 at most w - 1, while y1 stays below y2.
    case 3:  // inverted
      c.window = {w, rng.between(0, h - 1), rng.between(0, w - 1), h};
      break;
    // The window keeps the Source's size, so it reaches past an Output that is one column
    // narrower. A frame one column wide can only grow, as shrinking it would leave no columns.
    case 4:  // an Output of other bounds
      c.outputBounds = {0, 0, w > 1 && rng.chance(0.5) ? w - 1 : w + rng.between(1, 3), h};
      break;
    default: {  // a frame not starting at the origin
      // dy is never 0, so the frame is off the origin even when dx is. The window moves along and
      // still covers the whole frame.
      const int dx = rng.between(-9, 9), dy = rng.between(1, 9);
      c.sourceBounds = c.outputBounds = c.window = {dx, dy, dx + w, dy + h};
      break;
    }
  }
}

void breakImage(Rng& rng, FuzzCase& c) {
  c.fault = rng.pick(kFaults).fault;
  // OutputClipByte, OutputClipAlpha and SourceClipHalf each act on a fixed clip, whatever is drawn
  // here, though describe prints this name for them too.
  c.faultClip = rng.chance(0.5) ? kOfxImageEffectSimpleSourceClipName : kOfxImageEffectOutputClipName;
  // A pixel is four floats, 16 bytes.
  const int row = 16 * (c.sourceBounds.x2 - c.sourceBounds.x1);
  const int sign = rng.chance(0.5) ? 1 : -1;
  // Drops 4 to 12 bytes, so the rows are too short yet still a multiple of a float's size. Ten
  // pixels take 160 bytes and become 156, 152 or 148, with either sign.
  if (c.fault == ImageFault::ShortRows)
    c.faultRowBytes = sign * (row - 4 * rng.between(1, std::min(3, row / 4)));
  // Adds 1 to 3 bytes, so the row is long enough but no multiple of 4: 161 to 163 for ten pixels.
  if (c.fault == ImageFault::UnalignedRowBytes) c.faultRowBytes = sign * (row + rng.between(1, 3));
}

// Needs at least one amount, since between cannot draw from an empty range.
void breakAmounts(Rng& rng, FuzzCase& c) {
  const int count = rng.between(1, 3);
  // The same amount can be hit twice, and then the later value stays. C++17 evaluates the right
  // side of an assignment first, so the value is drawn before the index; splitting the statement
  // the other way round would change the cases.
  for (int i = 0; i < count; ++i)
    c.amounts[rng.between(0, static_cast<int>(c.amounts.size()) - 1)].second = rng.pick(kExtremeAmounts);
}

void applyCategory(Rng& rng, FuzzCase& c, const ParamSpace& space) {
  const int height = c.sourceBounds.y2 - c.sourceBounds.y1;
  // The last poll number that may be drawn: a frame of 64 rows gives 8 + 4 * 64 = 264. A number
  // past the render's real last poll simply never raises the abort.
  const int polls = 8 + kRowsPerPollEstimate * height;
  switch (c.category) {
    case Category::Legal:
      break;
    case Category::Times:
      c.time = rng.pick(kExtremeTimes);
      break;
    case Category::Choices:
      // c.choices and space.choices run in the same order, so one index serves both. Each choice
      // is left alone half the time, and now and then all of them are.
      for (size_t i = 0; i < c.choices.size(); ++i)
        if (rng.chance(0.5)) c.choices[i].second = beyondChoice(rng, space.choices[i].count);
      break;
    case Category::Malformed:
      breakImage(rng, c);
      break;
    case Category::Missing:
      // Either branch leaves at least one name missing, which makes Rig::run build a host for this
      // case alone. The names go into a set, so a property drawn twice counts once.
      if (rng.chance(0.3)) {
        c.missingSuites = {rng.pick(kMissableSuites)};
      } else {
        for (int i = rng.between(1, 2); i > 0; --i) c.missingProperties.insert(rng.pick(kMissableProperties));
      }
      break;
    case Category::Abort:
      c.abort = rng.chance(0.2) ? AbortPlan{AbortKind::Always}
                                : AbortPlan{AbortKind::FromPoll, rng.between(0, polls)};
      break;
    // Both draw the same kind of window; the category sets apart what is checked afterwards.
    case Category::Window:
    case Category::WindowMatch:
      c.window = innerWindow(rng, c.sourceBounds);
      break;
    case Category::Geometry:
      breakGeometry(rng, c);
      break;
    case Category::AbortOnce:
      c.threads = 1;  // one worker makes poll numbers name the same rows in both renders
      c.abort = rng.chance(0.6) ? AbortPlan{AbortKind::AtPollOnly, rng.between(0, polls)}
                                : AbortPlan{AbortKind::Random, 0, rng.uniform(0.02, 0.5)};
      break;
    case Category::NonFinite:
      c.pixels = PixelMix::NonFinite;
      break;
    case Category::Amounts:
      breakAmounts(rng, c);
      break;
  }
}

float ordinaryValue(Rng& rng) {
  // The bright part is spread evenly over powers of two, from 0.01 to 0.01 * 2^11 = 20.48, so dark
  // and bright values are equally likely per stop.
  return rng.chance(0.7) ? static_cast<float>(rng.unit())
                         : static_cast<float>(0.01 * std::exp2(rng.uniform(0, 11)));
}

float oddValue(Rng& rng) {
  switch (rng.between(0, 6)) {
    case 0:
      return -static_cast<float>(rng.unit());
    case 1:
      // Below the smallest normal float, about 1.2e-38, so these are denormals.
      return rng.chance(0.5) ? 1e-40f : -1e-40f;
    case 2:
      return rng.chance(0.5) ? 0.0f : -0.0f;
    case 3:
      return 1.0f;
    case 4:
      return static_cast<float>(rng.uniform(1.0, 2.0));
    // Takes 5 and 6, so bright values come up twice as often as each other kind.
    default:
      return static_cast<float>(16.0 * std::exp2(rng.uniform(0, 9.3)));  // up to about 1e4
  }
}

// The finite values are here because they overflow soon: 1e30 squared, or FLT_MAX doubled, is
// already infinite in a float.
float nonFiniteValue(Rng& rng) {
  return rng.pick(std::vector<float>{std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 1e30f,
                                     -1e30f, FLT_MAX, -FLT_MAX, 3.4e38f});
}

// Decided for each channel, not each pixel: all four channels come from ordinaryValue in about
// 0.6^4 = 13% of the pixels of an odd or non-finite mix, so strange values mostly sit beside plain
// ones.
float pixelValue(Rng& rng, PixelMix mix) {
  switch (mix) {
    case PixelMix::OddButLegal:
      return rng.chance(0.6) ? ordinaryValue(rng) : oddValue(rng);
    case PixelMix::NonFinite:
      return rng.chance(0.6) ? ordinaryValue(rng) : nonFiniteValue(rng);
    default:
      return ordinaryValue(rng);
  }
}

const char* mixName(PixelMix mix) {
  return mix == PixelMix::Ordinary      ? "ordinary"
         : mix == PixelMix::OddButLegal ? "odd-but-legal"
                                        : "non-finite";
}

std::string rectText(const OfxRectI& r) {
  std::ostringstream text;
  text << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
  return text.str();
}

void describeAbort(const AbortPlan& plan, std::ostream& text) {
  // Indexed by the kind's value, so the names must keep the order of AbortKind.
  const char* const names[] = {"none", "always", "from poll", "at poll only", "random"};
  text << " abort " << names[static_cast<int>(plan.kind)];
  if (plan.kind == AbortKind::FromPoll || plan.kind == AbortKind::AtPollOnly) text << " " << plan.poll;
  if (plan.kind == AbortKind::Random) text << " p=" << plan.probability;
}

}  // namespace

const std::vector<CategoryInfo>& categoryTable() {
  return kCategories;
}

const char* nameOf(Category category) {
  for (const CategoryInfo& info : kCategories)
    if (info.category == category) return info.name;
  return "?";
}

FuzzCase makeCase(uint64_t seed, uint64_t index, const ParamSpace& space) {
  Rng rng = caseRng(seed, index);
  const Category category = rng.pick(kCategories).category;
  FuzzCase c = legalCase(rng, space);
  c.seed = seed;
  c.index = index;
  // applyCategory switches on this field, so it must be set before the call.
  c.category = category;
  applyCategory(rng, c, space);
  return c;
}

std::string describe(const FuzzCase& c) {
  std::ostringstream text;
  // Seventeen significant digits are enough to read any double back exactly.
  text.precision(17);
  text << "[" << nameOf(c.category) << "] source " << rectText(c.sourceBounds) << " output "
       << rectText(c.outputBounds) << " window " << rectText(c.window) << " threads " << c.threads << " time "
       << c.time << " layout padding " << c.layout.rowPadding << (c.layout.topRowFirst ? " top-first" : "")
       << " pixels " << mixName(c.pixels) << " " << c.pixelSeed;
  for (const auto& [name, value] : c.amounts) text << " " << name << "=" << value;
  for (const auto& [name, value] : c.choices) text << " " << name << "=" << value;
  if (c.fault != ImageFault::None)
    text << " fault " << faultName(c.fault) << " on " << c.faultClip << " row bytes " << c.faultRowBytes;
  for (const std::string& name : c.missingProperties) text << " lacks " << name;
  for (const std::string& name : c.missingSuites) text << " lacks " << name;
  describeAbort(c.abort, text);
  return text.str();
}

testhost::Image sourceOf(const FuzzCase& c) {
  Rng rng(c.pixelSeed);
  testhost::Image image(c.sourceBounds);
  for (int y = c.sourceBounds.y1; y < c.sourceBounds.y2; ++y)
    for (int x = c.sourceBounds.x1; x < c.sourceBounds.x2; ++x) {
      float* p = image.pixel(x, y);
      // A value takes a varying number of draws, so a pixel can't be made without all those before
      // it, and the loops must keep their order.
      for (int channel = 0; channel < 4; ++channel) p[channel] = pixelValue(rng, c.pixels);
      // Replaced after the draw, so every other value stays the same as without the flag. Alpha
      // keeps its NaN.
      for (int channel = 0; channel < 3 && c.nanColoursAsZero; ++channel)
        if (std::isnan(p[channel])) p[channel] = 0.0f;
    }
  return image;
}

// Matches amounts and choices to the space by position, so the case must come from the same space.
bool paramsInRange(const FuzzCase& c, const ParamSpace& space) {
  for (size_t i = 0; i < c.amounts.size(); ++i) {
    const double value = c.amounts[i].second;
    // Written as a negated "inside" test because each comparison with NaN is false: NaN fails
    // here, where a test for below min or above max would let it pass.
    if (!(value >= space.amounts[i].min && value <= space.amounts[i].max)) return false;
  }
  for (size_t i = 0; i < c.choices.size(); ++i)
    if (c.choices[i].second < 0 || c.choices[i].second >= space.choices[i].count) return false;
  return true;
}

}  // namespace fuzz
