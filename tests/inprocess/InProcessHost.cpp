/*
 * Wires the OFX Support layer to the test host and builds an ImageEffect on a filter-context node.
 * The constructor sets the host, fetches the suites and then creates the effect, which needs both;
 * the destructor goes the opposite way. Tests wrap their images and run a stage over a window,
 * during which the host's abort polls come back to this object.
 */
#include "InProcessHost.h"

#include "ofxsSuites.h"

InProcessHost::InProcessHost(unsigned cpuCount)
    : host_(testhost::HostOptions{cpuCount, {}, {}}), node_(host_.unknownProperties(), this) {
  node_.props().setString(kOfxImageEffectPropContext, kOfxImageEffectContextFilter);
  OFX::Private::setHost(host_.ofxHost());
  OFX::Private::fetchSuites();
  effect_ = std::make_unique<OFX::ImageEffect>(node_.handle());
}

InProcessHost::~InProcessHost() {
  effect_.reset();
  OFX::Private::releaseSuites();
  OFX::Private::setHost(nullptr);
}

void InProcessHost::abortAfterPolls(int polls) {
  polls_ = 0;
  abortAfter_ = polls;
}

std::unique_ptr<OFX::Image> InProcessHost::wrap(testhost::Image& image, void* deviceData) {
  // The returned image refers to this set by handle. A list keeps its elements in place as it
  // grows, so handles from earlier calls stay valid.
  testhost::PropertySet& props = imageProps_.emplace_back(host_.unknownProperties());
  props.setPointer(kOfxImagePropData, deviceData != nullptr ? deviceData : image.data());
  props.setRect(kOfxImagePropBounds, image.bounds());
  props.setInt(kOfxImagePropRowBytes, image.rowBytes());
  props.setString(kOfxImageEffectPropPixelDepth, kOfxBitDepthFloat);
  props.setString(kOfxImageEffectPropComponents, kOfxImageComponentRGBA);
  return std::make_unique<OFX::Image>(props.handle());
}

// Stages get their images handed in; they never fetch them from clips.
OfxStatus InProcessHost::getImage(const testhost::Clip&, OfxTime, OfxPropertySetHandle*) {
  return kOfxStatFailed;
}

OfxStatus InProcessHost::regionOfDefinition(const testhost::Clip&, OfxRectD*) {
  return kOfxStatFailed;
}

int InProcessHost::pollAbort() {
  // After abortAfterPolls(2), polls 0 and 1 answer 0 and poll 2 onwards answers 1. The atomic
  // increment gives concurrent workers distinct numbers.
  const int poll = polls_++;
  const int after = abortAfter_;
  return after >= 0 && poll >= after ? 1 : 0;
}

void runStage(OFX::ImageProcessor& stage, const OfxRectI& window) {
  stage.setRenderWindow(window);
  stage.process();
}
