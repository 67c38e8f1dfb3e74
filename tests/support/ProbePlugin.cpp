// A test-only effect built on the Support layer alone. It shows the test host how the layer
// splits work over threads, polls abort and reports exceptions. The environment variable
// PROBE_THROW ("<action>:<kind>") makes the named action throw.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "ofxsImageEffect.h"
#include "ofxsProcessing.h"

namespace {

void maybeThrow(const char* action) {
  const char* request = std::getenv("PROBE_THROW");
  if (!request) return;
  const std::string value(request);
  const size_t colon = value.find(':');
  if (value.compare(0, colon, action) != 0) return;
  const std::string kind = value.substr(colon + 1);
  if (kind == "status") OFX::throwSuiteStatusException(kOfxStatErrFormat);
  if (kind == "badalloc") throw std::bad_alloc();
  if (kind == "std") throw std::runtime_error("probe failure");
  if (kind == "other") throw 42;
}

// Writes, for every pixel of its band, the band's first row, the worker count and the worker's
// index, so the test can read back how the window was split.
class BandProbe : public OFX::ImageProcessor {
 public:
  BandProbe(OFX::ImageEffect& effect, OFX::Image& dst) : OFX::ImageProcessor(effect), dst_(dst) {}
  void multiThreadProcessImages(OfxRectI window) override {
    for (int y = window.y1; y < window.y2; ++y) {
      if (_effect.abort()) return;
      auto* row = static_cast<float*>(dst_.getPixelAddress(window.x1, y));
      for (int x = window.x1; x < window.x2; ++x, row += 4) {
        row[0] = static_cast<float>(window.y1);
        row[1] = static_cast<float>(window.y2);
        row[2] = static_cast<float>(cpuWorkerCount());
        row[3] = 1.0f;
      }
    }
  }

 private:
  OFX::Image& dst_;
};

class ProbeEffect : public OFX::ImageEffect {
 public:
  explicit ProbeEffect(OfxImageEffectHandle handle) : OFX::ImageEffect(handle) {
    maybeThrow("create");
    output_ = fetchClip(kOfxImageEffectOutputClipName);
  }
  void render(const OFX::RenderArguments& args) override {
    maybeThrow("render");
    std::unique_ptr<OFX::Image> dst = output_->fetchImage(args.time);
    if (!dst) return;
    BandProbe probe(*this, *dst);
    probe.setDstImg(dst.get());
    probe.setRenderWindow(args.renderWindow);
    probe.process();
  }
  bool isIdentity(const OFX::IsIdentityArguments&, OFX::Clip*&, double&) override {
    maybeThrow("identity");
    return false;
  }
  void changedParam(const OFX::InstanceChangedArgs&, const std::string&) override { maybeThrow("changed"); }

 private:
  OFX::Clip* output_;
};

class ProbeFactory : public OFX::PluginFactoryHelper<ProbeFactory> {
 public:
  ProbeFactory() : OFX::PluginFactoryHelper<ProbeFactory>("com.nolt.test.SupportProbe", 2, 5) {}
  void load() override { maybeThrow("load"); }
  void describe(OFX::ImageEffectDescriptor& desc) override {
    maybeThrow("describe");
    desc.setLabels("Probe", "Probe", "Probe");
    desc.addSupportedContext(OFX::eContextFilter);
    desc.addSupportedBitDepth(OFX::eBitDepthFloat);
  }
  void describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum) override {
    maybeThrow("context");
    desc.defineClip(kOfxImageEffectSimpleSourceClipName)->addSupportedComponent(OFX::ePixelComponentRGBA);
    desc.defineClip(kOfxImageEffectOutputClipName)->addSupportedComponent(OFX::ePixelComponentRGBA);
    desc.defineDoubleParam("amount")->setDefault(0.5);
  }
  OFX::ImageEffect* createInstance(OfxImageEffectHandle handle, OFX::ContextEnum) override {
    return new ProbeEffect(handle);
  }
};

}  // namespace

namespace OFX {
namespace Plugin {
void getPluginIDs(PluginFactoryArray& ids) {
  static ProbeFactory factory;
  ids.push_back(&factory);
}
}  // namespace Plugin
}  // namespace OFX
