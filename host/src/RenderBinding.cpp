#include "RenderBinding.h"

#include "HostInternals.h"
#include "OpenCLDevice.h"
#include "ofxGPURender.h"

namespace testhost {
namespace {

void setBackendArgs(PropertySet& args, Backend backend, void* openCLQueue) {
  args.setInt(kOfxImageEffectPropOpenCLEnabled, backend == Backend::OpenCL ? 1 : 0);
  args.setInt(kOfxImageEffectPropCudaEnabled, backend == Backend::CUDA ? 1 : 0);
  args.setInt(kOfxImageEffectPropMetalEnabled, 0);
  args.setPointer(kOfxImageEffectPropOpenCLCommandQueue, openCLQueue);
  // CUDA renders go to the default stream, the null stream.
  args.setPointer(kOfxImageEffectPropCudaStream, nullptr);
  args.setPointer(kOfxImageEffectPropMetalCommandQueue, nullptr);
}

class HostMemoryBinding : public RenderBinding {
 public:
  explicit HostMemoryBinding(Backend backend) : backend_(backend) {}
  void* dataOf(const Image& image) const override { return const_cast<float*>(image.data()); }
  void addBackendArgs(PropertySet& args) const override { setBackendArgs(args, backend_, nullptr); }
  void finish(Image&) override {}

 private:
  Backend backend_;
};

class OpenCLBinding : public RenderBinding {
 public:
  OpenCLBinding(OpenCLDevice& device, const Image& source, const Image& output)
      : device_(device),
        source_(source),
        sourceBuffer_(device.upload(source)),
        outputBuffer_(device.upload(output)) {}
  void* dataOf(const Image& image) const override {
    return &image == &source_ ? sourceBuffer_->mem() : outputBuffer_->mem();
  }
  void addBackendArgs(PropertySet& args) const override {
    setBackendArgs(args, Backend::OpenCL, device_.queue());
  }
  void finish(Image& output) override { device_.download(*outputBuffer_, output); }

 private:
  OpenCLDevice& device_;
  const Image& source_;
  std::unique_ptr<OpenCLDevice::Buffer> sourceBuffer_;
  std::unique_ptr<OpenCLDevice::Buffer> outputBuffer_;
};

}  // namespace

std::unique_ptr<RenderBinding> bindImages(Backend backend, unsigned openCLQueue, HostInternals& host,
                                          const Image& source, const Image& output) {
  if (backend == Backend::OpenCL)
    return std::make_unique<OpenCLBinding>(host.openCL(openCLQueue), source, output);
  return std::make_unique<HostMemoryBinding>(backend);
}

}  // namespace testhost
