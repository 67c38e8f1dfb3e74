/*
 * Decides where the plug-in finds the pixels of a render and brings the result back afterwards.
 * bindImages picks one of three bindings: the images' own memory, a copy in rows of the requested
 * layout, or OpenCL buffers. The binding then supplies data pointers, row bytes and back end
 * arguments for the render. finish has to run after the render and before the output is read,
 * because two of the bindings let the plug-in write to a copy.
 */
#include "RenderBinding.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "HostInternals.h"
#include "OpenCLDevice.h"
#include "ofxGPURender.h"

namespace testhost {
namespace {

// What the padding between laid-out rows holds until someone writes there.
constexpr unsigned char kPaddingByte = 0xA5;

// Sets every flag and queue, including those not in use, so the plug-in finds a definite 0 or null
// for the other back ends.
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
  // The plug-in gets the image's own memory and writes the output there, so the const has to go
  // and finish has nothing to copy.
  void* dataOf(const Image& image) const override { return const_cast<float*>(image.data()); }
  int rowBytesOf(const Image&, int packedRowBytes) const override { return packedRowBytes; }
  void addBackendArgs(PropertySet& args) const override { setBackendArgs(args, backend_, nullptr); }
  void finish(Image&) override {}
  bool rowPaddingIntact() const override { return true; }

 private:
  Backend backend_;
};

// A copy of an image's rows at a stride of its row bytes plus the padding, bottom row first or
// top row first.
class LaidOutRows {
 public:
  LaidOutRows(const Image& image, const ImageLayout& layout)
      : height_(image.height()),
        rowLength_(image.rowBytes()),
        stride_(rowLength_ + layout.rowPadding),
        topRowFirst_(layout.topRowFirst),
        bytes_(std::max<size_t>(1, static_cast<size_t>(stride_) * height_), kPaddingByte) {
    for (int row = 0; row < height_; ++row) std::memcpy(rowAt(row), rowOf(image, row), rowLength_);
  }

  // OFX image data starts at the bottom row, wherever it is stored.
  void* data() const { return const_cast<unsigned char*>(rowAt(0)); }
  // A negative stride lets the plug-in step upwards through rows stored top first. With three rows
  // of 32 bytes and 16 of padding, the stride is 48: row 0 starts at byte 96, and adding -48 leads
  // to row 1 at 48 and row 2 at 0.
  int rowBytes() const { return topRowFirst_ ? -stride_ : stride_; }

  // Copies only the pixels of each row, without the padding and back in the image's own row order.
  // The image must have the size of the one this copy was made from.
  void copyTo(Image& image) const {
    for (int row = 0; row < height_; ++row)
      std::memcpy(const_cast<unsigned char*>(rowOf(image, row)), rowAt(row), rowLength_);
  }

  bool paddingIntact() const {
    for (int row = 0; row < height_; ++row) {
      // The padding follows its row in memory for both row orders, and the last stored row has one
      // too, because bytes_ holds a full stride for each row.
      const unsigned char* padding = rowAt(row) + rowLength_;
      if (std::any_of(padding, padding + (stride_ - rowLength_),
                      [](unsigned char b) { return b != kPaddingByte; }))
        return false;
    }
    return true;
  }

 private:
  static const unsigned char* rowOf(const Image& image, int row) {
    return reinterpret_cast<const unsigned char*>(image.data()) + static_cast<size_t>(row) * image.rowBytes();
  }
  const unsigned char* rowAt(int row) const {
    // Turns a row counted from the bottom into its place in memory. Of three rows stored top
    // first, row 0 is at place 2 and row 2 at place 0.
    const int stored = topRowFirst_ ? height_ - 1 - row : row;
    return bytes_.data() + static_cast<size_t>(stored) * stride_;
  }
  unsigned char* rowAt(int row) { return const_cast<unsigned char*>(std::as_const(*this).rowAt(row)); }

  // Members are initialised in this order, and bytes_ is sized from stride_ and height_, which in
  // turn needs rowLength_. Reordering them would read values not yet set.
  int height_;
  int rowLength_;
  int stride_;
  bool topRowFirst_;
  std::vector<unsigned char> bytes_;
};

class LaidOutBinding : public RenderBinding {
 public:
  LaidOutBinding(Backend backend, const Image& source, const Image& output, const ImageLayout& layout)
      : backend_(backend), source_(source), sourceRows_(source, layout), outputRows_(output, layout) {}
  void* dataOf(const Image& image) const override { return rowsOf(image).data(); }
  int rowBytesOf(const Image& image, int) const override { return rowsOf(image).rowBytes(); }
  void addBackendArgs(PropertySet& args) const override { setBackendArgs(args, backend_, nullptr); }
  // Only the output is copied back, so whatever the plug-in writes into the source rows never
  // reaches the source image.
  void finish(Image& output) override { outputRows_.copyTo(output); }
  bool rowPaddingIntact() const override {
    return sourceRows_.paddingIntact() && outputRows_.paddingIntact();
  }

 private:
  const LaidOutRows& rowsOf(const Image& image) const {
    // Images are told apart by address, not by content. Callers must pass the same source object
    // the binding was made with, since any other image is taken for the output.
    return &image == &source_ ? sourceRows_ : outputRows_;
  }

  Backend backend_;
  const Image& source_;
  LaidOutRows sourceRows_;
  LaidOutRows outputRows_;
};

class OpenCLBinding : public RenderBinding {
 public:
  // The output is uploaded as well, so pixels the plug-in leaves alone come back from download
  // with their earlier values.
  OpenCLBinding(OpenCLDevice& device, const Image& source, const Image& output)
      : device_(device),
        source_(source),
        sourceBuffer_(device.upload(source)),
        outputBuffer_(device.upload(output)) {}
  void* dataOf(const Image& image) const override {
    // Returns a cl_mem here instead of a host address, which the plug-in must use through the
    // queue given in the render arguments.
    return &image == &source_ ? sourceBuffer_->mem() : outputBuffer_->mem();
  }
  int rowBytesOf(const Image&, int packedRowBytes) const override { return packedRowBytes; }
  void addBackendArgs(PropertySet& args) const override {
    setBackendArgs(args, Backend::OpenCL, device_.queue());
  }
  // The plug-in may return with work still queued, and download waits for it before reading.
  void finish(Image& output) override { device_.download(*outputBuffer_, output); }
  bool rowPaddingIntact() const override { return true; }

 private:
  // Held by reference, so the device must outlive the binding.
  OpenCLDevice& device_;
  const Image& source_;
  std::unique_ptr<OpenCLDevice::Buffer> sourceBuffer_;
  std::unique_ptr<OpenCLDevice::Buffer> outputBuffer_;
};

}  // namespace

std::unique_ptr<RenderBinding> bindImages(const RenderRequest& request, HostInternals& host,
                                          const Image& source, const Image& output) {
  const ImageLayout& layout = request.layout;
  if (layout.rowPadding < 0) throw std::invalid_argument("negative row padding");
  if (request.backend == Backend::OpenCL) {
    // Refused before the host is asked for its device, because OpenCLBinding copies images as they
    // are and has no way to add padding or turn the row order round.
    if (!layout.packed()) throw std::invalid_argument("OpenCL images have packed rows only");
    return std::make_unique<OpenCLBinding>(host.openCL(request.openCLQueue), source, output);
  }
  // CPU and CUDA renders share these two bindings and differ only in the flags they set.
  if (!layout.packed()) return std::make_unique<LaidOutBinding>(request.backend, source, output, layout);
  return std::make_unique<HostMemoryBinding>(request.backend);
}

}  // namespace testhost
