/*
 * Runs one fuzz case through the Rig and returns the first broken rule as a Finding, or nothing
 * when all hold. The status is judged first; if the case got as far as the render, its resources,
 * writes, alpha and pixel values follow. Some categories then need a second render of an altered
 * copy of the case, whose Output must match bit for bit. A Check is empty on success, so each step
 * can hand its result straight to its caller.
 */
#include "Checks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include "Rng.h"

namespace fuzz {
namespace {

using Check = std::optional<Finding>;

// Bounds the replay in firstAbortingPoll, which might otherwise never meet a draw below a tiny
// probability.
constexpr int kPollSearchLimit = 1 << 20;

// What the Support layer's dispatcher and the effect document for a failed action.
const std::set<OfxStatus> kDocumented = {
    kOfxStatOK,       kOfxStatReplyDefault,   kOfxStatFailed,    kOfxStatErrUnknown,
    kOfxStatErrValue, kOfxStatErrUnsupported, kOfxStatErrMemory, kOfxStatErrMissingHostFeature};
// Lacking any one of these must end in kOfxStatErrMissingHostFeature; a suite that is not listed
// here is optional, and the render must succeed without it.
const std::set<std::string> kRequiredSuites = {kOfxPropertySuite, kOfxImageEffectSuite, kOfxParameterSuite,
                                               kOfxMemorySuite,   kOfxMultiThreadSuite, kOfxMessageSuite};

Check fail(const std::string& check, const std::string& detail) {
  return Finding{check, detail};
}

std::string at(int x, int y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Bounds are half-open: x2 and y2 lie outside, so a rectangle with equal edges contains no pixel.
bool inside(const OfxRectI& r, int x, int y) {
  return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2;
}

// One changed component is enough, so a pixel written only in part still counts as written.
bool written(const float* pixel) {
  return !(untouched(pixel[0]) && untouched(pixel[1]) && untouched(pixel[2]) && untouched(pixel[3]));
}

bool sameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Visits every Output pixel until `visit` reports something.
Check forEachPixel(const testhost::Image& image, const std::function<Check(int, int, const float*)>& visit) {
  const OfxRectI& b = image.bounds();
  for (int y = b.y1; y < b.y2; ++y)
    for (int x = b.x1; x < b.x2; ++x)
      if (Check found = visit(x, y, image.pixel(x, y))) return found;
  return std::nullopt;
}

// True for the plain layout only: Source at the origin, Output with the same bounds, and the
// window within them. Other geometry must be refused, as expectedStatuses demands.
bool frameRenderable(const FuzzCase& c) {
  const OfxRectI& b = c.sourceBounds;
  return b.x1 == 0 && b.y1 == 0 && testhost::sameRect(b, c.outputBounds) && c.window.x1 >= 0 &&
         c.window.y1 >= 0 && c.window.x2 <= b.x2 && c.window.y2 <= b.y2;
}

OfxStatus faultStatus(ImageFault fault) {
  switch (fault) {
    case ImageFault::UnknownPixelType:
    case ImageFault::OutputClipByte:
    case ImageFault::OutputClipAlpha:
      return kOfxStatErrUnsupported;
    default:
      return kOfxStatErrValue;
  }
}

// The statuses the case may end with; empty when any documented one will do.
std::set<OfxStatus> expectedStatuses(const FuzzCase& c, const ParamSpace& space) {
  // A set with several statuses leaves the choice to the effect; the later checks then follow the
  // status it really gave.
  switch (c.category) {
    case Category::Choices:
      return paramsInRange(c, space) ? std::set<OfxStatus>{kOfxStatOK}
                                     : std::set<OfxStatus>{kOfxStatOK, kOfxStatFailed};
    case Category::Malformed:
      return {faultStatus(c.fault)};
    case Category::Missing:
      // A missing required suite decides the status before missing properties are considered. With
      // only optional suites gone the render must succeed, while a missing property allows any
      // documented status.
      for (const std::string& suite : c.missingSuites)
        if (kRequiredSuites.count(suite) != 0) return {kOfxStatErrMissingHostFeature};
      return c.missingProperties.empty() ? std::set<OfxStatus>{kOfxStatOK} : std::set<OfxStatus>{};
    case Category::Geometry:
      if (!frameRenderable(c)) return {kOfxStatErrUnsupported, kOfxStatErrValue};
      return {kOfxStatOK, kOfxStatErrUnsupported, kOfxStatErrValue};
    case Category::Amounts:
      return {kOfxStatOK, kOfxStatFailed, kOfxStatErrValue};
    case Category::Window:
    case Category::WindowMatch:  // such windows may be refused as unsupported instead
      return {kOfxStatOK, kOfxStatErrUnsupported};
    default:
      return {kOfxStatOK};
  }
}

Check checkStatus(const FuzzCase& c, const ParamSpace& space, const Outcome& o) {
  const std::string status = o.step + " " + testhost::statusName(o.status);
  // Comes first because an empty expected set skips the second test, and an undocumented status
  // must be reported even then.
  if (kDocumented.count(o.status) == 0) return fail("documented status", status);
  const std::set<OfxStatus> expected = expectedStatuses(c, space);
  if (!expected.empty() && expected.count(o.status) == 0) return fail("expected status", status);
  return std::nullopt;
}

Check checkResources(const Outcome& o) {
  if (o.outstandingImages != 0) return fail("images released", std::to_string(o.outstandingImages) + " held");
  if (o.imageMemory.liveBlocks != 0 || o.imageMemory.lockedBlocks != 0)
    return fail("image memory freed", std::to_string(o.imageMemory.liveBlocks) + " blocks live, " +
                                          std::to_string(o.imageMemory.lockedBlocks) + " locked");
  if (o.plainMemory.liveBlocks != 0)
    return fail("memory freed", std::to_string(o.plainMemory.liveBlocks) + " live");
  if (!o.sourceUnchanged) return fail("Source untouched", "the render wrote into the Source");
  if (!o.rowPaddingIntact) return fail("row padding untouched", "the render wrote between rows");
  return std::nullopt;
}

// Nothing outside the window, and nothing at all on a refusal.
Check checkWrites(const FuzzCase& c, const Outcome& o) {
  // A refusal gets an empty window, which makes every written pixel a finding. An aborted render
  // that returns kOfxStatOK may still write inside its window.
  const OfxRectI window = o.status == kOfxStatOK ? c.window : OfxRectI{0, 0, 0, 0};
  return forEachPixel(o.output, [&](int x, int y, const float* p) -> Check {
    if (!inside(window, x, y) && written(p))
      return fail(
          o.status == kOfxStatOK ? "nothing written outside the window" : "Output untouched on refusal",
          "pixel " + at(x, y) + " written");
    return std::nullopt;
  });
}

Check checkAlpha(const Outcome& o) {
  return forEachPixel(o.output, [&](int x, int y, const float* p) -> Check {
    if (!written(p)) return std::nullopt;
    // Tested before the Source pixel is read, since Output bounds may reach beyond the Source.
    if (!inside(o.source.bounds(), x, y))
      return fail("alpha preserved", "pixel " + at(x, y) + " has no Source");
    const float alpha = o.source.pixel(x, y)[3];
    if (!sameBits(p[3], alpha))
      return fail("alpha preserved", "pixel " + at(x, y) + " alpha " + std::to_string(p[3]) + ", Source " +
                                         std::to_string(alpha));
    return std::nullopt;
  });
}

// Every window pixel written when nothing stopped the render; every written colour finite when
// the case promises it, with NaN and infinity told apart.
Check checkPixels(const FuzzCase& c, const Outcome& o, bool complete, bool finite) {
  return forEachPixel(o.output, [&](int x, int y, const float* p) -> Check {
    if (!inside(c.window, x, y)) return std::nullopt;
    // An unwritten pixel leaves here in either case, so the fill value it still holds is never
    // tested for finiteness.
    if (!written(p))
      return complete ? fail("window written", "pixel " + at(x, y) + " not written") : std::nullopt;
    // Stops at channel 2: alpha is copied from the Source, which may itself hold NaN or infinity.
    for (int channel = 0; finite && channel < 3; ++channel) {
      if (std::isnan(p[channel]))
        return fail("finite Output", "NaN at " + at(x, y) + " channel " + std::to_string(channel));
      if (std::isinf(p[channel]))
        return fail("finite Output", "infinity at " + at(x, y) + " channel " + std::to_string(channel));
    }
    return std::nullopt;
  });
}

bool finiteExpected(const FuzzCase& c, const ParamSpace& space) {
  // Non-finite input is the point of this category, and its Output must be finite all the same.
  // Elsewhere the promise needs parameters in range, finite Source pixels and a category in which
  // no stale inputs can be read.
  if (c.category == Category::NonFinite) return true;
  const bool staleInputsPossible = c.category == Category::Window || c.category == Category::AbortOnce;
  return paramsInRange(c, space) && c.pixels != PixelMix::NonFinite && !staleInputsPossible;
}

// The region must lie within the bounds of both Outputs, since the reference is read at the same
// coordinates. All four channels are compared.
Check compareOutputs(const std::string& check, const Outcome& o, const Outcome& reference,
                     const OfxRectI& region) {
  // A reference that failed in a way of its own gives nothing to compare with, so that is reported
  // by itself.
  if (reference.status != kOfxStatOK && reference.status != o.status)
    return fail(check, "reference render " + testhost::statusName(reference.status));
  return forEachPixel(o.output, [&](int x, int y, const float* p) -> Check {
    if (!inside(region, x, y)) return std::nullopt;
    const float* r = reference.output.pixel(x, y);
    for (int channel = 0; channel < 4; ++channel)
      if (!sameBits(p[channel], r[channel]))
        return fail(check, "pixel " + at(x, y) + " channel " + std::to_string(channel) + " " +
                               std::to_string(p[channel]) + ", reference " + std::to_string(r[channel]));
    return std::nullopt;
  });
}

int firstAbortingPoll(const FuzzCase& c) {
  if (c.abort.kind != AbortKind::Random) return c.abort.poll;
  // Repeats the random draws from the case's seed, one generator per poll number, and takes the
  // first below the probability. With draws 0.9, 0.6, 0.1 and probability 0.2 the answer is poll
  // 2.
  for (int poll = 0; poll < kPollSearchLimit; ++poll)
    if (caseRng(c.pixelSeed, static_cast<uint64_t>(poll)).unit() < c.abort.probability) return poll;
  return kPollSearchLimit;
}

// A NaN amount counts as no effect at all.
double clamped(double value, const ParamSpace::Amount& amount) {
  // NaN has to go first, because std::clamp would hand it back unchanged. Zero is then clamped
  // too: in a range of 0.5 to 2, NaN becomes 0.5.
  return std::clamp(std::isnan(value) ? 0.0 : value, amount.min, amount.max);
}

// The known faults: a reference render that shows what the case should have given.
Check checkAgainstReference(const FuzzCase& c, const ParamSpace& space, Rig& rig, const Outcome& o) {
  FuzzCase reference = c;
  switch (c.category) {
    case Category::WindowMatch:
      // A refused window has no pixels to compare.
      if (o.status != kOfxStatOK) return std::nullopt;
      // Only the window grows to the full frame; the comparison stays within the case's own
      // window.
      reference.window = c.sourceBounds;
      return compareOutputs("window equals a full render", o, rig.run(reference), c.window);
    case Category::NonFinite:
      reference.nanColoursAsZero = true;
      return compareOutputs("a NaN colour acts as 0", o, rig.run(reference), c.outputBounds);
    case Category::AbortOnce:
      // The reference keeps the same first aborting poll but uses the FromPoll kind, so work done
      // after that poll in the case shows up as a difference.
      reference.abort = {AbortKind::FromPoll, firstAbortingPoll(c)};
      return compareOutputs("nothing runs after an abort", o, rig.run(reference), c.outputBounds);
    case Category::Amounts:
      if (o.status != kOfxStatOK) return std::nullopt;
      // Amounts are matched to their ranges by index, so both lists must keep the same order.
      for (size_t i = 0; i < reference.amounts.size(); ++i)
        reference.amounts[i].second = clamped(c.amounts[i].second, space.amounts[i]);
      return compareOutputs("amounts clamped to their ranges", o, rig.run(reference), c.outputBounds);
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Finding> checkCase(const FuzzCase& c, const ParamSpace& space, Rig& rig) {
  const Outcome o = rig.run(c);
  if (Check found = checkStatus(c, space, o)) return found;
  // A case that ended before the render is judged by its status alone.
  if (o.step != "render") return std::nullopt;
  // An abort may leave window pixels unwritten, even with kOfxStatOK.
  const bool complete = o.status == kOfxStatOK && c.abort.kind == AbortKind::None;
  const bool finite = o.status == kOfxStatOK && finiteExpected(c, space);
  // All four checks run before the loop starts, and the first finding in this order is the one
  // reported.
  for (const Check& found :
       {checkResources(o), checkWrites(c, o), checkAlpha(o), checkPixels(c, o, complete, finite)})
    if (found) return found;
  // Left to the end because it can cost another render.
  return checkAgainstReference(c, space, rig, o);
}

}  // namespace fuzz
