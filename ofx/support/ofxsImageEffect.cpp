/*
 * Carries an effect's descriptions and run-time requests to the host through the suite function
 * tables, turning failed statuses into exceptions where a result is needed. While describing, a
 * descriptor writes to the host's property sets and owns the clip and parameter descriptors it
 * hands out. At run time an effect instance looks clips and parameters up by name and caches the
 * wrappers, so the pointers it returns live as long as the instance. Both sides fetch the
 * parameter set on first need. The suites must have been fetched by the load action before any of
 * this is used.
 */
#include "ofxsImageEffect.h"

#include <new>

#include "ofxsSuites.h"

namespace OFX {

namespace {
// Used in constructor initialisers: a failure throws there, so no descriptor or effect exists with
// a null property set.
OfxPropertySetHandle effectProperties(OfxImageEffectHandle handle) {
  OfxPropertySetHandle props = nullptr;
  throwOnFailure(suites().imageEffect->getPropertySet(handle, &props));
  return props;
}

OfxParamSetHandle effectParamSet(OfxImageEffectHandle handle) {
  OfxParamSetHandle paramSet = nullptr;
  throwOnFailure(suites().imageEffect->getParamSet(handle, &paramSet));
  return paramSet;
}
}  // namespace

// ---- ClipDescriptor ------------------------------------------------------------------------

void ClipDescriptor::addSupportedComponent(PixelComponentEnum component) {
  // Adds one entry to a list property, so an effect makes one call for each component type the
  // clip accepts.
  props_.propAppendString(kOfxImageEffectPropSupportedComponents, mapPixelComponentEnumToString(component));
}

void ClipDescriptor::setTemporalClipAccess(bool enabled) {
  // OFX properties have no boolean type; flags travel as the integers 1 and 0, here and in the
  // setters below.
  props_.propSetInt(kOfxImageEffectPropTemporalClipAccess, enabled ? 1 : 0);
}

void ClipDescriptor::setSupportsTiles(bool enabled) {
  props_.propSetInt(kOfxImageEffectPropSupportsTiles, enabled ? 1 : 0);
}

void ClipDescriptor::setIsMask(bool enabled) {
  props_.propSetInt(kOfxImageClipPropIsMask, enabled ? 1 : 0);
}

// ---- ImageEffectDescriptor -----------------------------------------------------------------

ImageEffectDescriptor::ImageEffectDescriptor(OfxImageEffectHandle handle)
    : handle_(handle), props_(effectProperties(handle)) {}

ImageEffectDescriptor::~ImageEffectDescriptor() = default;

void ImageEffectDescriptor::setLabels(const std::string& label, const std::string& shortLabel,
                                      const std::string& longLabel) {
  props_.propSetString(kOfxPropLabel, label);
  props_.propSetString(kOfxPropShortLabel, shortLabel);
  props_.propSetString(kOfxPropLongLabel, longLabel);
}

void ImageEffectDescriptor::setPluginGrouping(const std::string& grouping) {
  props_.propSetString(kOfxImageEffectPluginPropGrouping, grouping);
}

void ImageEffectDescriptor::setPluginDescription(const std::string& description) {
  props_.propSetString(kOfxPropPluginDescription, description);
}

// The four numbers are elements 0 to 3 of one property. Version 1, 4, 2 with build 0 writes
// elements 0 to 2 and leaves element 3 untouched; build 7 also writes 7 there.
void ImageEffectDescriptor::setVersion(int major, int minor, int micro, int build, const std::string& label) {
  props_.propSetInt(kOfxPropVersion, major, 0);
  props_.propSetInt(kOfxPropVersion, minor, 1);
  props_.propSetInt(kOfxPropVersion, micro, 2);
  if (build != 0) props_.propSetInt(kOfxPropVersion, build, 3);
  props_.propSetString(kOfxPropVersionLabel, label);
}

void ImageEffectDescriptor::addSupportedContext(ContextEnum context) {
  props_.propAppendString(kOfxImageEffectPropSupportedContexts, mapContextEnumToString(context));
}

void ImageEffectDescriptor::addSupportedBitDepth(BitDepthEnum depth) {
  props_.propAppendString(kOfxImageEffectPropSupportedPixelDepths, mapBitDepthEnumToString(depth));
}

// Shared by the effect-wide switches below, which differ only in the property name.
void ImageEffectDescriptor::setFlag(const char* name, bool enabled) {
  props_.propSetInt(name, enabled ? 1 : 0);
}

void ImageEffectDescriptor::setSingleInstance(bool enabled) {
  setFlag(kOfxImageEffectPluginPropSingleInstance, enabled);
}
void ImageEffectDescriptor::setHostFrameThreading(bool enabled) {
  setFlag(kOfxImageEffectPluginPropHostFrameThreading, enabled);
}
void ImageEffectDescriptor::setSupportsMultiResolution(bool enabled) {
  setFlag(kOfxImageEffectPropSupportsMultiResolution, enabled);
}
void ImageEffectDescriptor::setSupportsTiles(bool enabled) {
  setFlag(kOfxImageEffectPropSupportsTiles, enabled);
}
void ImageEffectDescriptor::setTemporalClipAccess(bool enabled) {
  setFlag(kOfxImageEffectPropTemporalClipAccess, enabled);
}
void ImageEffectDescriptor::setRenderTwiceAlways(bool enabled) {
  setFlag(kOfxImageEffectPluginPropFieldRenderTwiceAlways, enabled);
}
void ImageEffectDescriptor::setSupportsMultipleClipPARs(bool enabled) {
  setFlag(kOfxImageEffectPropSupportsMultipleClipPARs, enabled);
}

ClipDescriptor* ImageEffectDescriptor::defineClip(const std::string& name) {
  OfxPropertySetHandle props = nullptr;
  throwOnFailure(suites().imageEffect->clipDefine(handle_, name.c_str(), &props));
  // Held by unique_ptr so that the returned address survives growth of the vector when more clips
  // are defined. It is valid until this descriptor is destroyed.
  clips_.push_back(std::make_unique<ClipDescriptor>(name, props));
  return clips_.back().get();
}

// The Descriptor class and the OFX type string must describe the same kind of parameter; nothing
// here checks that, so the public define methods fix the pairs.
template <typename Descriptor>
Descriptor* ImageEffectDescriptor::defineParam(const std::string& name, const char* type) {
  // Fetched on the first parameter only, so an effect that defines none does not ask the host for
  // a parameter set.
  if (!paramSet_) paramSet_ = effectParamSet(handle_);
  OfxPropertySetHandle props = nullptr;
  throwOnFailure(suites().parameter->paramDefine(paramSet_, type, name.c_str(), &props));
  auto descriptor = std::make_unique<Descriptor>(name, props);
  // Taken before the move, which leaves descriptor empty; the object itself stays at the same
  // address.
  Descriptor* result = descriptor.get();
  params_.push_back(std::move(descriptor));
  return result;
}

DoubleParamDescriptor* ImageEffectDescriptor::defineDoubleParam(const std::string& name) {
  return defineParam<DoubleParamDescriptor>(name, kOfxParamTypeDouble);
}

ChoiceParamDescriptor* ImageEffectDescriptor::defineChoiceParam(const std::string& name) {
  return defineParam<ChoiceParamDescriptor>(name, kOfxParamTypeChoice);
}

PageParamDescriptor* ImageEffectDescriptor::definePageParam(const std::string& name) {
  return defineParam<PageParamDescriptor>(name, kOfxParamTypePage);
}

// ---- ImageMemory ---------------------------------------------------------------------------

namespace {
// Singles out memory exhaustion so that callers can catch it as std::bad_alloc; other failures
// keep the host's status in an Exception::Suite.
void throwMemoryStatus(OfxStatus status) {
  if (status == kOfxStatErrMemory) throw std::bad_alloc();
  throwOnFailure(status);
}
}  // namespace

// A null effect is allowed and passes a null handle, asking for memory not tied to an instance. If
// allocation throws, the destructor does not run, so there is nothing to free.
ImageMemory::ImageMemory(size_t bytes, ImageEffect* effect) {
  throwMemoryStatus(
      suites().imageEffect->imageMemoryAlloc(effect ? effect->getHandle() : nullptr, bytes, &handle_));
}

ImageMemory::~ImageMemory() {
  if (handle_) suites().imageEffect->imageMemoryFree(handle_);
}

// The address is usable only until the matching unlock(), so do not keep it beyond that. A failed
// lock throws and needs no unlock.
void* ImageMemory::lock() {
  void* address = nullptr;
  throwMemoryStatus(suites().imageEffect->imageMemoryLock(handle_, &address));
  return address;
}

// The host's status is dropped, so a failed unlock does not throw and cannot replace an error
// already being handled.
void ImageMemory::unlock() {
  suites().imageEffect->imageMemoryUnlock(handle_);
}

// ---- ImageEffect ---------------------------------------------------------------------------

ImageEffect::ImageEffect(OfxImageEffectHandle handle)
    : handle_(handle),
      props_(effectProperties(handle)),
      context_(mapContextStringToEnum(props_.propGetString(kOfxImageEffectPropContext))) {}

// Destroys the cached clips and parameters, which ends the life of the pointers handed out by the
// fetch methods.
ImageEffect::~ImageEffect() = default;

// The base does nothing, yet the dispatcher still answers kOfxStatOK, so an effect that produces
// pixels has to override this.
void ImageEffect::render(const RenderArguments&) {}

// False makes the dispatcher answer kOfxStatReplyDefault; an override returning true must also set
// the clip.
bool ImageEffect::isIdentity(const IsIdentityArguments&, Clip*&, double&) {
  return false;
}

void ImageEffect::changedParam(const InstanceChangedArgs&, const std::string&) {}

void ImageEffect::changedClip(const InstanceChangedArgs&, const std::string&) {}

// Asks the host afresh on each call, so a long render can poll it and stop early.
bool ImageEffect::abort() const {
  return suites().imageEffect->abort(handle_) != 0;
}

// A second fetch of the same name returns the same pointer without asking the host. A failed
// lookup throws before the map is touched, so it leaves no empty entry and can be tried again.
Clip* ImageEffect::fetchClip(const std::string& name) {
  auto found = clips_.find(name);
  if (found != clips_.end()) return found->second.get();
  OfxImageClipHandle clip = nullptr;
  OfxPropertySetHandle props = nullptr;
  throwOnFailure(suites().imageEffect->clipGetHandle(handle_, name.c_str(), &clip, &props));
  return (clips_[name] = std::make_unique<Clip>(name, clip, props)).get();
}

template <typename ParamType>
ParamType* ImageEffect::fetchParam(const std::string& name) {
  auto found = params_.find(name);
  if (found != params_.end()) {
    // The cache is keyed by name alone, so the type is checked here: a name first fetched as a
    // DoubleParam and then as a ChoiceParam throws kOfxStatErrUnknown.
    auto* param = dynamic_cast<ParamType*>(found->second.get());
    if (!param) throwSuiteStatusException(kOfxStatErrUnknown);
    return param;
  }
  if (!paramSet_) paramSet_ = effectParamSet(handle_);
  OfxParamHandle param = nullptr;
  OfxPropertySetHandle props = nullptr;
  throwOnFailure(suites().parameter->paramGetHandle(paramSet_, name.c_str(), &param, &props));
  auto created = std::make_unique<ParamType>(name, param, props);
  ParamType* result = created.get();
  // Stored only after the host lookup and the construction have succeeded; from here the map owns
  // the object and result merely points to it.
  params_[name] = std::move(created);
  return result;
}

DoubleParam* ImageEffect::fetchDoubleParam(const std::string& name) {
  return fetchParam<DoubleParam>(name);
}

ChoiceParam* ImageEffect::fetchChoiceParam(const std::string& name) {
  return fetchParam<ChoiceParam>(name);
}

// The order of the tests is the priority: with both OpenCL and CUDA enabled the answer is OpenCL.
// Flags the host does not supply arrive as false, so a host without GPU rendering ends at CPU.
Backend backendOf(const RenderArguments& args) {
  if (args.isEnabledOpenCLRender) return Backend::OpenCL;
  if (args.isEnabledCudaRender) return Backend::CUDA;
  if (args.isEnabledMetalRender) return Backend::Metal;
  return Backend::CPU;
}

}  // namespace OFX
