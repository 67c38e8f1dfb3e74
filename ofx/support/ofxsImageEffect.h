// Effect-side classes of our OFX Support layer: descriptors, clips, images, host image memory,
// the effect instance base and the plug-in factory with its registration hook.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofxsParam.h"
#include "ofxsProperty.h"

namespace OFX {

class ClipDescriptor {
 public:
  ClipDescriptor(std::string name, OfxPropertySetHandle props) : name_(std::move(name)), props_(props) {}
  const std::string& getName() const { return name_; }
  PropertySet& getPropertySet() { return props_; }

  void addSupportedComponent(PixelComponentEnum component);
  void setTemporalClipAccess(bool enabled);
  void setSupportsTiles(bool enabled);
  void setIsMask(bool enabled);

 private:
  std::string name_;
  PropertySet props_;
};

class ImageEffectDescriptor {
 public:
  explicit ImageEffectDescriptor(OfxImageEffectHandle handle);
  ~ImageEffectDescriptor();

  PropertySet& getPropertySet() { return props_; }

  void setLabels(const std::string& label, const std::string& shortLabel, const std::string& longLabel);
  void setPluginGrouping(const std::string& grouping);
  void setPluginDescription(const std::string& description);
  // Writes major, minor and micro; the build number only when it is not 0.
  void setVersion(int major, int minor, int micro, int build, const std::string& label);
  void addSupportedContext(ContextEnum context);
  void addSupportedBitDepth(BitDepthEnum depth);
  void setSingleInstance(bool enabled);
  void setHostFrameThreading(bool enabled);
  void setSupportsMultiResolution(bool enabled);
  void setSupportsTiles(bool enabled);
  void setTemporalClipAccess(bool enabled);
  void setRenderTwiceAlways(bool enabled);
  void setSupportsMultipleClipPARs(bool enabled);

  ClipDescriptor* defineClip(const std::string& name);
  DoubleParamDescriptor* defineDoubleParam(const std::string& name);
  ChoiceParamDescriptor* defineChoiceParam(const std::string& name);
  PageParamDescriptor* definePageParam(const std::string& name);

 private:
  template <typename Descriptor>
  Descriptor* defineParam(const std::string& name, const char* type);
  void setFlag(const char* name, bool enabled);

  OfxImageEffectHandle handle_;
  PropertySet props_;
  OfxParamSetHandle paramSet_ = nullptr;
  std::vector<std::unique_ptr<ClipDescriptor>> clips_;
  std::vector<std::unique_ptr<ParamDescriptor>> params_;
};

// An image handed out by a clip; destroying it releases it to the host.
class Image {
 public:
  struct Releaser {
    void operator()(OfxPropertySetStruct* handle) const;
  };
  using Handle = std::unique_ptr<OfxPropertySetStruct, Releaser>;

  // Takes the handle over at once, so it is released even when reading the description throws.
  explicit Image(Handle handle);
  explicit Image(OfxPropertySetHandle handle) : Image(Handle(handle)) {}
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  PropertySet& getPropertySet() { return props_; }
  // Host memory on the CPU; on the GPU back ends a device buffer (CUDA pointer or OpenCL cl_mem).
  void* getPixelData() const { return data_; }
  const OfxRectI& getBounds() const { return bounds_; }
  // Bytes from one row to the next; negative when rows are stored top row first.
  int getRowBytes() const { return rowBytes_; }
  BitDepthEnum getPixelDepth() const { return depth_; }
  PixelComponentEnum getPixelComponents() const { return components_; }
  // 0 for a pixel type this layer cannot address.
  int getBytesPerPixel() const { return bytesPerPixel_; }
  // Address of pixel (x, y), or nullptr outside the bounds or for an unsupported pixel type.
  void* getPixelAddress(int x, int y) const;

 private:
  Handle handle_;
  PropertySet props_;
  void* data_;
  OfxRectI bounds_;
  int rowBytes_;
  BitDepthEnum depth_;
  PixelComponentEnum components_;
  int bytesPerPixel_;
};

class Clip {
 public:
  Clip(std::string name, OfxImageClipHandle handle, OfxPropertySetHandle props)
      : name_(std::move(name)), handle_(handle), props_(props) {}

  const std::string& name() const { return name_; }
  PropertySet& getPropertySet() { return props_; }
  BitDepthEnum getPixelDepth() const;
  PixelComponentEnum getPixelComponents() const;
  // nullptr when the host has no image at that time (kOfxStatFailed); other refusals throw. An
  // image whose pixels cannot be addressed safely is refused before anyone reads them: one that
  // contradicts itself or its clip throws kOfxStatErrValue, one of a pixel type this layer has
  // no layout for throws kOfxStatErrUnsupported.
  std::unique_ptr<Image> fetchImage(double time);

 private:
  std::string name_;
  OfxImageClipHandle handle_;
  PropertySet props_;
};

class ImageEffect;

// A block of host image memory, freed when destroyed. Allocation failure throws std::bad_alloc
// when the host reports memory exhaustion, otherwise an Exception::Suite with the host's status.
class ImageMemory {
 public:
  ImageMemory(size_t bytes, ImageEffect* effect);
  ~ImageMemory();
  ImageMemory(const ImageMemory&) = delete;
  ImageMemory& operator=(const ImageMemory&) = delete;

  void* lock();
  void unlock();

 private:
  OfxImageMemoryHandle handle_ = nullptr;
};

struct RenderArguments {
  double time = 0.0;
  OfxPointD renderScale{1.0, 1.0};
  OfxRectI renderWindow{0, 0, 0, 0};
  FieldEnum fieldToRender = eFieldNone;
  bool sequentialRenderStatus = false;
  bool interactiveRenderStatus = false;
  bool renderQualityDraft = false;
  bool isEnabledOpenCLRender = false;
  bool isEnabledCudaRender = false;
  bool isEnabledMetalRender = false;
  void* pOpenCLCmdQ = nullptr;
  void* pCudaStream = nullptr;
};

// Where a render request asks the work to run: OpenCL if enabled, else CUDA, else Metal, else the
// host's CPU threads. Decided here once, for the render and every stage of it.
enum class Backend { CPU, OpenCL, CUDA, Metal };
Backend backendOf(const RenderArguments& args);

struct IsIdentityArguments {
  double time = 0.0;
  OfxRectI renderWindow{0, 0, 0, 0};
  OfxPointD renderScale{1.0, 1.0};
  FieldEnum fieldToRender = eFieldNone;
};

struct InstanceChangedArgs {
  InstanceChangeReason reason = eChangeUserEdit;
  double time = 0.0;
  OfxPointD renderScale{1.0, 1.0};
};

class ImageEffect {
 public:
  explicit ImageEffect(OfxImageEffectHandle handle);
  virtual ~ImageEffect();
  ImageEffect(const ImageEffect&) = delete;
  ImageEffect& operator=(const ImageEffect&) = delete;

  virtual void render(const RenderArguments& args);
  virtual bool isIdentity(const IsIdentityArguments& args, Clip*& identityClip, double& identityTime);
  virtual void changedParam(const InstanceChangedArgs& args, const std::string& paramName);
  virtual void changedClip(const InstanceChangedArgs& args, const std::string& clipName);

  OfxImageEffectHandle getHandle() const { return handle_; }
  PropertySet& getPropertySet() { return props_; }
  ContextEnum getContext() const { return context_; }
  bool abort() const;

  Clip* fetchClip(const std::string& name);
  DoubleParam* fetchDoubleParam(const std::string& name);
  ChoiceParam* fetchChoiceParam(const std::string& name);

 private:
  template <typename ParamType>
  ParamType* fetchParam(const std::string& name);

  OfxImageEffectHandle handle_;
  PropertySet props_;
  ContextEnum context_;
  OfxParamSetHandle paramSet_ = nullptr;
  std::map<std::string, std::unique_ptr<Clip>> clips_;
  std::map<std::string, std::unique_ptr<Param>> params_;
};

class PluginFactory {
 public:
  virtual ~PluginFactory() = default;
  virtual void load() {}
  virtual void unload() {}
  virtual void describe(ImageEffectDescriptor& desc) = 0;
  virtual void describeInContext(ImageEffectDescriptor& desc, ContextEnum context) = 0;
  virtual ImageEffect* createInstance(OfxImageEffectHandle handle, ContextEnum context) = 0;
  virtual const std::string& getID() const = 0;
  virtual const std::string& getUID() const = 0;
  virtual unsigned int getMajorVersion() const = 0;
  virtual unsigned int getMinorVersion() const = 0;
  virtual OfxPluginEntryPoint* getMainEntry() const = 0;
};

namespace Private {
OfxStatus mainEntryStr(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                       OfxPropertySetHandle outArgs, const std::string& uid);
}

// Gives each factory class its own C entry point, which dispatches by the factory's identifier.
template <class FACTORY>
class PluginFactoryHelper : public PluginFactory {
 public:
  PluginFactoryHelper(std::string id, unsigned int major, unsigned int minor)
      : id_(std::move(id)), major_(major), minor_(minor) {
    uid() = id_ + "." + std::to_string(major_) + "." + std::to_string(minor_);
  }
  const std::string& getID() const override { return id_; }
  const std::string& getUID() const override { return uid(); }
  unsigned int getMajorVersion() const override { return major_; }
  unsigned int getMinorVersion() const override { return minor_; }
  OfxPluginEntryPoint* getMainEntry() const override { return &mainEntry; }

 private:
  static std::string& uid() {
    static std::string value;
    return value;
  }
  static OfxStatus mainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                             OfxPropertySetHandle outArgs) {
    return Private::mainEntryStr(action, handle, inArgs, outArgs, uid());
  }

  std::string id_;
  unsigned int major_;
  unsigned int minor_;
};

using PluginFactoryArray = std::vector<PluginFactory*>;

namespace Plugin {
// Provided by the plug-in: appends its factories. Called once, on the first entry-point call.
void getPluginIDs(PluginFactoryArray& ids);
}  // namespace Plugin

}  // namespace OFX
