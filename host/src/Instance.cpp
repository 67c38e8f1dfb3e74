/*
 * Drives one plug-in instance through its life: it copies a description into a node of its own,
 * sends actions to the plug-in's entry point, and answers the requests for images, bounds and
 * abort that come back through the suites. A render prepares the output, binds source and output
 * for the request, exposes that binding to getImage while the action runs, and then lets it finish
 * into the output. Actions that carry a time set the parameters' current time first.
 */
#include <algorithm>
#include <stdexcept>

#include "HostInternals.h"
#include "RenderBinding.h"
#include "StandardProperties.h"
#include "Status.h"
#include "testhost/Effect.h"

namespace testhost {
namespace {

// Whatever is neither alpha nor RGB counts as four components, RGBA among them.
int componentCount(const std::string& components) {
  if (components == kOfxImageComponentAlpha) return 1;
  if (components == kOfxImageComponentRGB) return 3;
  return 4;
}

// Float and any depth not listed count as four bytes.
int bytesPerComponent(const std::string& depth) {
  if (depth == kOfxBitDepthByte) return 1;
  if (depth == kOfxBitDepthShort || depth == kOfxBitDepthHalf) return 2;
  return 4;
}

void setRenderScale(PropertySet& args) {
  args.setDoubles(kOfxImageEffectPropRenderScale, {1.0, 1.0});
}

// The arguments every action about a frame carries.
void setFrameArgs(PropertySet& args, double time, const OfxRectI& window) {
  args.setDouble(kOfxPropTime, time);
  args.setString(kOfxImageEffectPropFieldToRender, kOfxImageFieldNone);
  args.setRect(kOfxImageEffectPropRenderWindow, window);
  setRenderScale(args);
}

// The row bytes of an image of the clip's kind over the host image's bounds with rows stored one
// after another; the storage itself is always float RGBA.
int packedRowBytes(const Clip& clip, const Image& image) {
  // A 10 pixel wide image on an RGB short clip gives 10 * 3 * 2 = 60 bytes, although the same row
  // takes 10 * 4 * 4 = 160 in the host's storage.
  const PropertySet& clipProps = clip.props();
  return image.width() * componentCount(clipProps.getString(kOfxImageEffectPropComponents)) *
         bytesPerComponent(clipProps.getString(kOfxImageEffectPropPixelDepth));
}

// An image of the clip's kind over the host image's bounds.
void describeImage(PropertySet& props, const Clip& clip, const Image& image, void* data, int rowBytes) {
  const PropertySet& clipProps = clip.props();
  props.setString(kOfxPropType, kOfxTypeImage);
  props.setPointer(kOfxImagePropData, data);
  props.setRect(kOfxImagePropBounds, image.bounds());
  props.setRect(kOfxImagePropRegionOfDefinition, image.bounds());
  props.setInt(kOfxImagePropRowBytes, rowBytes);
  props.setString(kOfxImageEffectPropPixelDepth, clipProps.getString(kOfxImageEffectPropPixelDepth));
  props.setString(kOfxImageEffectPropComponents, clipProps.getString(kOfxImageEffectPropComponents));
  props.setString(kOfxImageEffectPropPreMultiplication,
                  clipProps.getString(kOfxImageEffectPropPreMultiplication));
  props.setDouble(kOfxImagePropPixelAspectRatio, 1.0);
  props.setString(kOfxImagePropField, kOfxImageFieldNone);
  // The identifier is just the clip's name, so it stays the same from one frame to the next.
  props.setString(kOfxImagePropUniqueIdentifier, clip.name());
  setRenderScale(props);
}

}  // namespace

// The node is given this instance as its services, which is how suite calls made with the node's
// handle or its clips' handles arrive back here.
Instance::Instance(Host& host, OfxPlugin& plugin, const EffectNode& description, const std::string& context)
    : host_(host),
      plugin_(plugin),
      context_(context),
      node_(std::make_unique<EffectNode>(host.unknownProperties(), static_cast<InstanceServices*>(this))) {
  // The description has to be copied first: it brings the clips that the loop below extends with
  // instance properties.
  node_->copyDescription(description);
  addInstanceProperties(node_->props(), context);
  for (const std::string& name : node_->clipNames()) addClipInstanceProperties(clip(name).props());
}

Instance::~Instance() {
  // Sends the destroy action while the node still exists; does nothing if creation failed or
  // destroy() was already called.
  destroy();
}

// A null set is passed on as a null handle, for actions that take no arguments in that direction.
OfxStatus Instance::callAction(const char* action, PropertySet* inArgs, PropertySet* outArgs) {
  return plugin_.mainEntry(action, node_->handle(), inArgs != nullptr ? inArgs->handle() : nullptr,
                           outArgs != nullptr ? outArgs->handle() : nullptr);
}

OfxStatus Instance::create() {
  OfxStatus status = callAction(kOfxActionCreateInstance, nullptr);
  // A failed creation leaves the instance not alive, so no destroy action follows it.
  alive_ = succeeded(status);
  return status;
}

OfxStatus Instance::destroy() {
  if (!alive_) return kOfxStatOK;
  // Cleared before the call, so the action is sent once even if it fails and the destructor calls
  // again.
  alive_ = false;
  return callAction(kOfxActionDestroyInstance, nullptr);
}

// Throws on an unknown name instead of returning null, so callers can use the result directly.
Clip& Instance::clip(const std::string& name) const {
  Clip* found = node_->findClip(name);
  if (found == nullptr) throw std::invalid_argument("no clip " + name);
  return *found;
}

void Instance::setOutputImage(Image image) {
  output_ = std::move(image);
  // Keeps prepareOutput from replacing this image when its bounds differ from the source's.
  outputFromTest_ = true;
}

void Instance::setClipFormat(const std::string& name, const std::string& pixelDepth,
                             const std::string& components) {
  PropertySet& props = clip(name).props();
  // Mapped and unmapped values are set alike, so the plug-in sees a clip whose format the host did
  // not convert.
  props.setString(kOfxImageEffectPropPixelDepth, pixelDepth);
  props.setString(kOfxImageClipPropUnmappedPixelDepth, pixelDepth);
  props.setString(kOfxImageEffectPropComponents, components);
  props.setString(kOfxImageClipPropUnmappedComponents, components);
}

void Instance::setClipConnected(const std::string& name, bool connected) {
  clip(name).props().setInt(kOfxImageClipPropConnected, connected ? 1 : 0);
}

void Instance::setClipHasImage(const std::string& name, bool hasImage) {
  // Called only for its check: a misspelt name throws here instead of being stored without effect.
  clip(name);
  if (hasImage) {
    clipsWithoutImage_.erase(name);
  } else {
    clipsWithoutImage_.insert(name);
  }
}

Param& Instance::valuedParam(const std::string& name, bool choice) const {
  Param* param = node_->findParam(name);
  if (param == nullptr) throw std::invalid_argument("no parameter " + name);
  // With choice set the parameter must carry an int, otherwise a double; a mismatch throws with
  // the actual type, so a value cannot land in a parameter of the other kind.
  if (choice ? !param->carriesInt() : !param->carriesDouble()) {
    throw std::invalid_argument("parameter " + name + " is of type " + param->type());
  }
  return *param;
}

void Instance::setParam(const std::string& name, double value) {
  valuedParam(name, false).setConstant(value);
}

void Instance::setParamKeys(const std::string& name, std::map<double, double> keys) {
  Param* param = node_->findParam(name);
  // The kind is looked up so that keys work for int and double parameters alike. A missing
  // parameter leaves this false and is then reported by valuedParam.
  bool choice = param != nullptr && param->carriesInt();
  valuedParam(name, choice).setKeys(std::move(keys));
}

void Instance::setChoice(const std::string& name, int value) {
  valuedParam(name, true).setConstant(value);
}

double Instance::paramValue(const std::string& name, double time) const {
  return node_->param(name).valueAt(time);
}

void Instance::setAbortPoll(std::function<bool(int)> poll) {
  // Keeps the poll from being replaced while a render thread is running it in pollAbort.
  std::lock_guard<std::mutex> lock(abortMutex_);
  abortPoll_ = std::move(poll);
}

int Instance::pollAbort() {
  // Counted even when the flag already decides the answer. The index starts at 0 for each render,
  // so the third call hands 2 to the poll.
  int pollIndex = abortPolls_++;
  if (abortFlag_) return 1;
  // The poll runs with the lock held, so it must not call setAbortPoll itself.
  std::lock_guard<std::mutex> lock(abortMutex_);
  return abortPoll_ && abortPoll_(pollIndex) ? 1 : 0;
}

// Only the simple source and output clips have images. Null also stands for an empty image, a
// disconnected clip, or one marked by setClipHasImage, and both getImage and regionOfDefinition
// turn it into kOfxStatFailed.
const Image* Instance::imageOf(const Clip& clip) const {
  const Image* image = nullptr;
  if (clip.name() == kOfxImageEffectSimpleSourceClipName) image = &source_;
  if (clip.name() == kOfxImageEffectOutputClipName) image = &output_;
  bool available = image != nullptr && !image->empty() && clipsWithoutImage_.count(clip.name()) == 0 &&
                   clip.props().getInt(kOfxImageClipPropConnected) != 0;
  return available ? image : nullptr;
}

void Instance::setImageOverrides(const std::string& name, PropertySet overrides) {
  clip(name);
  // Replaces the clip's earlier overrides as a whole; the two sets are not combined.
  imageOverrides_.insert_or_assign(name, std::move(overrides));
}

// The time is ignored: the clip shows the same image at every time.
OfxStatus Instance::getImage(const Clip& clip, OfxTime, OfxPropertySetHandle* handle) {
  const Image* image = imageOf(clip);
  if (image == nullptr) return kOfxStatFailed;
  const int packed = packedRowBytes(clip, *image);
  // During a render the binding decides where the plug-in finds the pixels. Outside one, the host
  // image's own memory is handed out, with the const cast away because the property holds a plain
  // pointer.
  void* data = binding_ != nullptr ? binding_->dataOf(*image) : const_cast<float*>(image->data());
  // Issued only once an image is known to exist, so a failed call leaves the plug-in nothing to
  // release. The instance is recorded as issuer, which lets outstandingImages count its own images
  // alone.
  PropertySet& props = host_.internals().images.issue(this, host_.unknownProperties());
  describeImage(props, clip, *image, data,
                binding_ != nullptr ? binding_->rowBytesOf(*image, packed) : packed);
  auto overrides = imageOverrides_.find(clip.name());
  // Applied last, on top of the described properties, so that a test can present an image that
  // differs from the real one.
  if (overrides != imageOverrides_.end()) props.merge(overrides->second);
  *handle = props.handle();
  return kOfxStatOK;
}

OfxStatus Instance::regionOfDefinition(const Clip& clip, OfxRectD* bounds) {
  const Image* image = imageOf(clip);
  if (image == nullptr) return kOfxStatFailed;
  const OfxRectI& b = image->bounds();
  *bounds = OfxRectD{double(b.x1), double(b.y1), double(b.x2), double(b.y2)};
  return kOfxStatOK;
}

int Instance::outstandingImages() const {
  return host_.internals().images.outstanding(this);
}

void Instance::prepareOutput(const RenderRequest& request) {
  // An output with matching bounds is kept, and with it the pixels of an earlier render unless the
  // fill below overwrites them.
  if (!outputFromTest_ && !sameRect(output_.bounds(), source_.bounds())) output_ = Image(source_.bounds());
  const auto start = RenderTiming::Clock::now();
  // Pixels that the plug-in leaves unwritten then stay NaN and can be told from rendered ones.
  if (request.outputFill == OutputFill::NaN) fillOnWorkers(output_, nanPixel());
  lastRenderTiming_.outputFill = RenderTiming::Clock::now() - start;
}

// The host's own work on a frame is spread over its worker threads, as a real host's would be.
void Instance::fillOnWorkers(Image& image, const RGBA& value) {
  HostInternals& host = host_.internals();
  const int rows = image.height();
  // Never more workers than rows, so no share is empty, and at least one even for an image without
  // rows.
  const unsigned workers =
      std::max(1u, std::min(host.cpuCount.load(), static_cast<unsigned>(std::max(rows, 1))));
  host.workers.run(workers, [&](unsigned i) {
    // Each share ends where the next begins: 10 rows on 4 workers split into 0-2, 2-5, 5-7 and
    // 7-10, ends exclusive. The product is taken in 64 bits so that it cannot overflow an int.
    image.fillRows(value, static_cast<int>(int64_t{rows} * i / workers),
                   static_cast<int>(int64_t{rows} * (i + 1) / workers));
  });
}

void Instance::fillRenderArgs(PropertySet& args, const RenderRequest& request,
                              const RenderBinding& binding) const {
  // Without a requested window the source's bounds are rendered, even if a test supplied an output
  // of another size.
  setFrameArgs(args, request.time, request.window.value_or(source_.bounds()));
  args.setInt(kOfxImageEffectPropSequentialRenderStatus, request.sequential ? 1 : 0);
  args.setInt(kOfxImageEffectPropInteractiveRenderStatus, request.interactive ? 1 : 0);
  args.setInt(kOfxImageEffectPropRenderQualityDraft, request.draft ? 1 : 0);
  binding.addBackendArgs(args);
}

OfxStatus Instance::render(const RenderRequest& request) {
  prepareOutput(request);
  // Must follow prepareOutput, which may replace or fill the output that is bound here.
  std::unique_ptr<RenderBinding> binding = bindImages(request, host_.internals(), source_, output_);
  PropertySet args(host_.unknownProperties());
  fillRenderArgs(args, request, *binding);
  node_->params().setCurrentTime(request.time);
  // Restarts the index handed to the abort poll, so a test can name a poll within this render.
  abortPolls_ = 0;
  // Lets getImage, called by the plug-in during the action, find this render's memory. The pointer
  // does not own the binding.
  binding_ = binding.get();
  lastRenderTiming_.actionStart = RenderTiming::Clock::now();
  OfxStatus status = callAction(kOfxImageEffectActionRender, &args);
  lastRenderTiming_.actionEnd = RenderTiming::Clock::now();
  // Cleared before the binding is destroyed on return, so later image requests fall back to the
  // host's own memory.
  binding_ = nullptr;
  // Runs whatever the action returned, so the output and the padding result belong to this render
  // even after a failure.
  binding->finish(output_);
  rowPaddingIntact_ = binding->rowPaddingIntact();
  return status;
}

IdentityResult Instance::isIdentity(double time, std::optional<OfxRectI> window) {
  PropertySet inArgs(host_.unknownProperties());
  setFrameArgs(inArgs, time, window.value_or(source_.bounds()));
  PropertySet outArgs(host_.unknownProperties());
  outArgs.setString(kOfxPropName, "");
  // Preset to the requested time, which is what the result reports if the plug-in sets no other.
  outArgs.setDouble(kOfxPropTime, time);
  node_->params().setCurrentTime(time);
  OfxStatus status = callAction(kOfxImageEffectActionIsIdentity, &inArgs, &outArgs);
  // The outputs are read whatever the status, so callers should look at the status before relying
  // on them.
  return IdentityResult{status, outArgs.getString(kOfxPropName), outArgs.getDouble(kOfxPropTime)};
}

OfxStatus Instance::callWithReason(const char* action, const std::string& reason) {
  PropertySet inArgs(host_.unknownProperties());
  inArgs.setString(kOfxPropChangeReason, reason);
  return callAction(action, &inArgs);
}

OfxStatus Instance::beginInstanceChanged(const std::string& reason) {
  return callWithReason(kOfxActionBeginInstanceChanged, reason);
}

OfxStatus Instance::instanceChanged(const std::string& type, const std::string& name,
                                    const std::string& reason, double time) {
  PropertySet inArgs(host_.unknownProperties());
  inArgs.setString(kOfxPropType, type);
  inArgs.setString(kOfxPropName, name);
  inArgs.setString(kOfxPropChangeReason, reason);
  inArgs.setDouble(kOfxPropTime, time);
  setRenderScale(inArgs);
  node_->params().setCurrentTime(time);
  return callAction(kOfxActionInstanceChanged, &inArgs);
}

OfxStatus Instance::endInstanceChanged(const std::string& reason) {
  return callWithReason(kOfxActionEndInstanceChanged, reason);
}

// Sends all three actions even if one fails, so that a begin is followed by its end. A failed
// begin is reported first, then a failed end, and otherwise the status of the change itself: if
// only the change fails, its status is returned.
OfxStatus Instance::paramChanged(const std::string& name, const std::string& reason, double time) {
  OfxStatus begun = beginInstanceChanged(reason);
  OfxStatus changed = instanceChanged(kOfxTypeParameter, name, reason, time);
  OfxStatus ended = endInstanceChanged(reason);
  if (!succeeded(begun)) return begun;
  return succeeded(ended) ? changed : ended;
}

}  // namespace testhost
