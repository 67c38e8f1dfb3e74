// Driving one plug-in the way a host does. An Effect is a loaded and described
// plug-in; an Instance is one effect instance in a context, with the images and
// parameter values a test gives it and the actions it runs.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "ofxImageEffect.h"
#include "testhost/EffectNode.h"
#include "testhost/Image.h"

namespace testhost {

class Host;
class Instance;

enum class Backend { CPU, OpenCL, CUDA };
// NaN: the host pre-fills the Output before the render so unwritten pixels
// show; Keep: the Output keeps what the test put there.
enum class OutputFill { NaN, Keep };

// How the host lays the images of a CPU render out in memory: bytes of padding after each row,
// and rows stored top row first, which makes the row bytes negative. Both are legal in OFX; a
// padding that is not a multiple of the pixel's component size is not.
struct ImageLayout {
  int rowPadding = 0;
  bool topRowFirst = false;
  bool packed() const { return rowPadding == 0 && !topRowFirst; }
};

struct RenderRequest {
  // A constructor rather than aggregate initialisation, so a test can name only
  // the leading fields without missing-initializer warnings.
  RenderRequest(double renderTime = 0.0, std::optional<OfxRectI> renderWindow = std::nullopt,
                Backend renderBackend = Backend::CPU, OutputFill fill = OutputFill::NaN)
      : time(renderTime), window(renderWindow), backend(renderBackend), outputFill(fill) {}

  double time;
  std::optional<OfxRectI> window;  // the Source bounds when unset
  Backend backend;
  OutputFill outputFill;
  // Which of the host's OpenCL queues an OpenCL render goes to; each has a context of its own.
  unsigned openCLQueue = 0;
  bool sequential = false;
  bool interactive = false;
  bool draft = false;
  // Not for OpenCL renders, whose images live in device buffers (std::invalid_argument).
  ImageLayout layout;
};

// Where the time of one render went, on the steady clock.
struct RenderTiming {
  using Clock = std::chrono::steady_clock;
  Clock::duration outputFill{};     // the host's pre-fill of the Output
  Clock::time_point actionStart{};  // the render action handed to the plug-in
  Clock::time_point actionEnd{};    // and returned by it
};

struct IdentityResult {
  OfxStatus status = kOfxStatFailed;
  std::string clip;  // kOfxPropName from the out arguments
  double time = 0.0;
};

class Effect {
 public:
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;
  // Unloads unless unload() ran; destroy the instances first.
  ~Effect();

  OfxPlugin& plugin() const { return plugin_; }
  const EffectNode& descriptor() const { return *descriptor_; }

  // kOfxImageEffectActionDescribeInContext, once per context; later calls
  // return the first status.
  OfxStatus describeInContext(const std::string& context);
  // Throws std::out_of_range when the context was not described successfully.
  const EffectNode& contextDescriptor(const std::string& context) const;

  // Describes the context if needed, then kOfxActionCreateInstance. Null when
  // either failed (its status in *status).
  std::unique_ptr<Instance> createInstance(const std::string& context, OfxStatus* status = nullptr);

  OfxStatus unload();

 private:
  friend class Host;
  Effect(Host& host, OfxPlugin& plugin, const std::string& bundlePath);
  OfxStatus describe();

  Host& host_;
  OfxPlugin& plugin_;
  std::unique_ptr<EffectNode> descriptor_;
  std::map<std::string, std::unique_ptr<EffectNode>> contexts_;
  std::map<std::string, OfxStatus> contextStatus_;
  bool loaded_ = true;
};

class RenderBinding;

class Instance : private InstanceServices {
 public:
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  // Destroys the plug-in instance unless destroy() ran.
  ~Instance() override;

  const EffectNode& node() const { return *node_; }
  const PropertySet& props() const { return node_->props(); }
  const std::string& context() const { return context_; }

  // Images: the Source image, and the Output's bounds and first contents. Without
  // an Output of its own the Output takes the Source bounds at each render.
  void setSourceImage(Image image) { source_ = std::move(image); }
  void setOutputImage(Image image);
  const Image& sourceImage() const { return source_; }
  const Image& outputImage() const { return output_; }
  // Clip state the host would report: pixel depth and components (an Output of
  // another kind still carries float RGBA storage), connection, and whether an
  // image can be fetched at all.
  void setClipFormat(const std::string& clip, const std::string& pixelDepth, const std::string& components);
  void setClipConnected(const std::string& clip, bool connected);
  void setClipHasImage(const std::string& clip, bool hasImage);
  // Properties that replace those of every image of the clip the host hands out, as a broken
  // host would describe it (a null data pointer, short row bytes, another pixel depth). The
  // pixels stay where they are; an empty set restores the true description.
  void setImageOverrides(const std::string& clip, PropertySet overrides);

  // Parameter values; std::invalid_argument for an unknown name or a value of
  // the wrong kind.
  void setParam(const std::string& name, double value);
  void setParamKeys(const std::string& name, std::map<double, double> keys);
  void setChoice(const std::string& name, int value);
  double paramValue(const std::string& name, double time = 0.0) const;

  // Abort: the flag, or the poll callback (called serialised with the number of
  // polls since the render started) answering true.
  void setAbort(bool abort) { abortFlag_ = abort; }
  void setAbortPoll(std::function<bool(int pollIndex)> poll);
  int abortPolls() const { return abortPolls_; }

  // Actions.
  OfxStatus render(const RenderRequest& request);
  const RenderTiming& lastRenderTiming() const { return lastRenderTiming_; }
  IdentityResult isIdentity(double time, std::optional<OfxRectI> window = std::nullopt);
  OfxStatus beginInstanceChanged(const std::string& reason = kOfxChangeUserEdited);
  OfxStatus instanceChanged(const std::string& type, const std::string& name,
                            const std::string& reason = kOfxChangeUserEdited, double time = 0.0);
  OfxStatus endInstanceChanged(const std::string& reason = kOfxChangeUserEdited);
  // Begin, changed and end for one parameter; the status of the change itself,
  // unless begin or end failed.
  OfxStatus paramChanged(const std::string& name, const std::string& reason = kOfxChangeUserEdited,
                         double time = 0.0);
  OfxStatus destroy();

  // Images the plug-in fetched and has not released yet.
  int outstandingImages() const;
  // False when the last render wrote into the padding between the rows of a laid-out image.
  bool rowPaddingIntact() const { return rowPaddingIntact_; }

 private:
  friend class Effect;
  Instance(Host& host, OfxPlugin& plugin, const EffectNode& description, const std::string& context);
  OfxStatus create();

  OfxStatus getImage(const Clip& clip, OfxTime time, OfxPropertySetHandle* image) override;
  OfxStatus regionOfDefinition(const Clip& clip, OfxRectD* bounds) override;
  int pollAbort() override;

  OfxStatus callAction(const char* action, PropertySet* inArgs, PropertySet* outArgs = nullptr);
  OfxStatus callWithReason(const char* action, const std::string& reason);
  Clip& clip(const std::string& name) const;
  Param& valuedParam(const std::string& name, bool choice) const;
  const Image* imageOf(const Clip& clip) const;
  void prepareOutput(const RenderRequest& request);
  void fillOnWorkers(Image& image, const RGBA& value);
  void fillRenderArgs(PropertySet& args, const RenderRequest& request, const RenderBinding& binding) const;

  Host& host_;
  OfxPlugin& plugin_;
  std::string context_;
  std::unique_ptr<EffectNode> node_;
  Image source_;
  Image output_;
  bool outputFromTest_ = false;
  std::set<std::string> clipsWithoutImage_;
  std::map<std::string, PropertySet> imageOverrides_;
  bool rowPaddingIntact_ = true;
  const RenderBinding* binding_ = nullptr;
  std::atomic<bool> abortFlag_{false};
  std::atomic<int> abortPolls_{0};
  std::function<bool(int)> abortPoll_;
  std::mutex abortMutex_;
  bool alive_ = false;
  RenderTiming lastRenderTiming_;
};

}  // namespace testhost
