// Where the images of one render live for the plug-in: in host memory (CPU, and
// CUDA, whose images stay in host memory because there is no driver to hand
// them to), possibly copied into rows of a requested layout, or in OpenCL
// buffers on the host's queue; and which back end the render arguments enable.
#pragma once

#include <memory>

#include "testhost/Effect.h"

namespace testhost {

struct HostInternals;

class RenderBinding {
 public:
  virtual ~RenderBinding() = default;
  // The kOfxImagePropData value of a clip image during the render.
  virtual void* dataOf(const Image& image) const = 0;
  // The kOfxImagePropRowBytes value, given the row bytes of rows stored one after another.
  virtual int rowBytesOf(const Image& image, int packedRowBytes) const = 0;
  // The enabled flags and the queue or stream of the render arguments.
  virtual void addBackendArgs(PropertySet& args) const = 0;
  // Brings the Output back to host memory once the render returned.
  virtual void finish(Image& output) = 0;
  // False when the plug-in wrote between the rows of a laid-out image.
  virtual bool rowPaddingIntact() const = 0;
};

// Throws std::invalid_argument for a layout the back end cannot give. The request's openCLQueue
// says which of the host's OpenCL devices an OpenCL render uses.
std::unique_ptr<RenderBinding> bindImages(const RenderRequest& request, HostInternals& host,
                                          const Image& source, const Image& output);

}  // namespace testhost
