/*
 * Runs a case's render in the test host and gathers what the checks look at. paramSpace and run
 * share a standard stack of host, effect and instance, made when first needed and kept from case
 * to case; a case that lacks properties or suites drops it and gets a stack that lives for that
 * one run. As the standard instance is reused, configure must set everything a case can vary,
 * plain values included, or one case would leak into the next.
 */
#include "Rig.h"

#include <cstring>
#include <stdexcept>

#include "Rng.h"

namespace fuzz {
namespace {

// The exponent bits are all ones and the top mantissa bit is clear, which makes it a signalling
// NaN; arithmetic hands back NaNs with that bit set.
constexpr uint32_t kUntouchedBits = 0x7FA5D00Du;
constexpr const char* kSource = kOfxImageEffectSimpleSourceClipName;
constexpr const char* kOutput = kOfxImageEffectOutputClipName;
constexpr const char* kUnknownComponents = "OfxImageComponentMotionVectors";

void setFormat(testhost::Instance& instance, const char* clip, const char* depth, const char* components) {
  instance.setClipFormat(clip, depth, components);
}

// The properties a broken host would write into the images of the fault's clip.
testhost::PropertySet faultOverrides(const FuzzCase& c) {
  testhost::PropertySet props;
  const OfxRectI& b = c.faultClip == kSource ? c.sourceBounds : c.outputBounds;
  switch (c.fault) {
    case ImageFault::NullData:
      props.setPointer(kOfxImagePropData, nullptr);
      break;
    case ImageFault::ShortRows:
    case ImageFault::UnalignedRowBytes:
      props.setInt(kOfxImagePropRowBytes, c.faultRowBytes);
      break;
    case ImageFault::ZeroRowBytes:
      props.setInt(kOfxImagePropRowBytes, 0);
      break;
    case ImageFault::OtherDepth:
      // The seed's parity picks the wrong depth, and below the wrong components, so both are
      // covered and the same case always gets the same one.
      props.setString(kOfxImageEffectPropPixelDepth, c.pixelSeed % 2 ? kOfxBitDepthHalf : kOfxBitDepthByte);
      break;
    case ImageFault::OtherComponents:
      props.setString(kOfxImageEffectPropComponents,
                      c.pixelSeed % 2 ? kOfxImageComponentRGB : kOfxImageComponentAlpha);
      break;
    case ImageFault::InvertedBounds:
      // Swaps the x edges alone: (0,0)-(10,5) becomes (10,0)-(0,5).
      props.setRect(kOfxImagePropBounds, {b.x2, b.y1, b.x1, b.y2});
      break;
    // The remaining faults lie in the clip formats, which applyClipFormats sets, so the images get
    // no overrides.
    default:
      break;
  }
  return props;
}

void applyClipFormats(testhost::Instance& instance, const FuzzCase& c) {
  // Both clips go back to float RGBA first, as the instance may still have the formats of an
  // earlier case's fault.
  setFormat(instance, kSource, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  setFormat(instance, kOutput, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  if (c.fault == ImageFault::UnknownPixelType)
    setFormat(instance, c.faultClip.c_str(), kOfxBitDepthFloat, kUnknownComponents);
  if (c.fault == ImageFault::OutputClipByte)
    setFormat(instance, kOutput, kOfxBitDepthByte, kOfxImageComponentRGBA);
  if (c.fault == ImageFault::OutputClipAlpha)
    setFormat(instance, kOutput, kOfxBitDepthFloat, kOfxImageComponentAlpha);
  if (c.fault == ImageFault::SourceClipHalf)
    setFormat(instance, kSource, kOfxBitDepthHalf, kOfxImageComponentRGBA);
  // Clears both clips before setting one, since the last case may have broken the other.
  instance.setImageOverrides(kSource, testhost::PropertySet());
  instance.setImageOverrides(kOutput, testhost::PropertySet());
  if (!c.faultClip.empty()) instance.setImageOverrides(c.faultClip, faultOverrides(c));
}

// Poll answers that depend on the poll's number alone, so one worker sees the same ones again.
std::function<bool(int)> abortPoll(const AbortPlan& plan, uint64_t seed) {
  switch (plan.kind) {
    case AbortKind::FromPoll:
      return [first = plan.poll](int poll) { return poll >= first; };
    case AbortKind::AtPollOnly:
      return [only = plan.poll](int poll) { return poll == only; };
    case AbortKind::Random:
      return [p = plan.probability, seed](int poll) {
        // A new generator for each poll, made from the seed and the poll's number, so the answer
        // does not depend on which polls were asked before or by which thread.
        return caseRng(seed, static_cast<uint64_t>(poll)).unit() < p;
      };
    // None and Always need no function; configure raises Always through setAbort.
    default:
      return {};
  }
}

void configure(testhost::Instance& instance, const FuzzCase& c) {
  for (const auto& [name, value] : c.amounts) instance.setParam(name, value);
  for (const auto& [name, value] : c.choices) instance.setChoice(name, value);
  applyClipFormats(instance, c);
  instance.setAbort(c.abort.kind == AbortKind::Always);
  instance.setAbortPoll(abortPoll(c.abort, c.pixelSeed));
}

Outcome stepOutcome(const char* step, OfxStatus status) {
  Outcome outcome;
  outcome.step = step;
  outcome.status = status;
  return outcome;
}

// Sizes are compared first so that memcmp stays within both images. Bits are compared rather than
// floats, because an unchanged NaN would count as different and a change from 0 to -0 as none.
bool sameBits(const testhost::Image& a, const testhost::Image& b) {
  return a.byteCount() == b.byteCount() && std::memcmp(a.data(), b.data(), a.byteCount()) == 0;
}

}  // namespace

float untouchedValue() {
  float value;
  std::memcpy(&value, &kUntouchedBits, sizeof value);
  return value;
}

// Compares bits, as a NaN is unequal even to itself.
bool untouched(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == kUntouchedBits;
}

// One host with what was made on it. The instance goes first, then the effect, and the host last,
// as it is a member and outlives the destructor's body.
struct Rig::Stack {
  std::unique_ptr<testhost::Host> host;
  std::unique_ptr<testhost::Effect> effect;
  std::unique_ptr<testhost::Instance> instance;
  Outcome failure;  // the step that failed, when the instance could not be made

  ~Stack() {
    instance.reset();
    effect.reset();
  }
};

Rig::Rig(const std::string& bundlePath) {
  std::string error;
  binary_ = testhost::PluginBinary::load(bundlePath, &error);
  if (!binary_) throw std::runtime_error("cannot load " + bundlePath + ": " + error);
}

// Defined here because destroying a unique_ptr to Stack needs the complete type. standard_ is
// declared after binary_ and so is destroyed before the binary its effect was loaded from.
Rig::~Rig() = default;

// Never gives back null: a missing instance marks failure, and the failure field then names the
// step and its status. The step is renamed to "create" before createInstance writes its status
// there.
std::unique_ptr<Rig::Stack> Rig::makeStack(const testhost::HostOptions& options) {
  auto stack = std::make_unique<Stack>();
  stack->host = std::make_unique<testhost::Host>(options);
  OfxStatus status = kOfxStatOK;
  stack->effect = stack->host->loadEffect(*binary_, 0, &status);
  stack->failure = stepOutcome("load", status);
  if (!stack->effect) return stack;
  stack->failure = stepOutcome("create", status);
  stack->instance = stack->effect->createInstance(kOfxImageEffectContextFilter, &stack->failure.status);
  return stack;
}

ParamSpace Rig::paramSpace() {
  if (!standard_) standard_ = makeStack({});
  if (!standard_->instance) throw std::runtime_error("the effect makes no instance on a complete host");
  ParamSpace space;
  const testhost::EffectNode& node = standard_->instance->node();
  // The order of these names becomes the order of amounts and choices that cases follow and
  // paramsInRange relies on. Parameters of other types are left out and so never set by a case.
  for (const std::string& name : node.paramNames()) {
    const testhost::PropertySet& props = node.paramProps(name);
    const std::string type = props.getString(kOfxParamPropType);
    if (type == kOfxParamTypeDouble)
      space.amounts.push_back({name, props.getDouble(kOfxParamPropMin), props.getDouble(kOfxParamPropMax)});
    if (type == kOfxParamTypeChoice)
      space.choices.push_back({name, props.dimension(kOfxParamPropChoiceOption)});
  }
  return space;
}

Outcome Rig::run(const FuzzCase& c) {
  const bool ownHost = !c.missingProperties.empty() || !c.missingSuites.empty();
  std::unique_ptr<Stack> own;
  if (ownHost) {
    // The next case that lacks nothing builds the standard stack again.
    standard_.reset();  // one host at a time
    own = makeStack(testhost::HostOptions{0, c.missingProperties, c.missingSuites});
  } else if (!standard_) {
    standard_ = makeStack({});
  }
  Stack& stack = ownHost ? *own : *standard_;
  // The outcome then holds empty images and a step other than "render".
  if (!stack.instance) return stack.failure;
  testhost::Instance& instance = *stack.instance;
  stack.host->setCpuCount(c.threads);
  configure(instance, c);

  Outcome outcome = stepOutcome("render", kOfxStatOK);
  // Kept in the outcome as the reference that the instance's Source is compared with after the
  // render.
  outcome.source = sourceOf(c);
  instance.setSourceImage(outcome.source);
  const float fill = untouchedValue();
  // Every channel starts as the marker, so a pixel that the render did not write can be told from
  // one it did.
  instance.setOutputImage(testhost::Image(c.outputBounds, {fill, fill, fill, fill}));
  testhost::RenderRequest request(c.time, c.window, testhost::Backend::CPU, testhost::OutputFill::Keep);
  request.layout = c.layout;
  outcome.status = instance.render(request);
  ++renders_;

  // All results are taken before returning, because a case's own stack is destroyed on the way
  // out.
  outcome.output = instance.outputImage();
  outcome.sourceUnchanged = sameBits(instance.sourceImage(), outcome.source);
  outcome.rowPaddingIntact = instance.rowPaddingIntact();
  outcome.outstandingImages = instance.outstandingImages();
  outcome.imageMemory = stack.host->imageMemoryStats();
  outcome.plainMemory = stack.host->memoryStats();
  return outcome;
}

}  // namespace fuzz
