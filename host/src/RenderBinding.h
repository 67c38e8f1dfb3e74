// Where the images of one render live for the plug-in: in host memory (CPU, and
// CUDA, whose images stay in host memory because there is no driver to hand
// them to) or in OpenCL buffers on the host's queue; and which back end the
// render arguments enable.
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
  // The enabled flags and the queue or stream of the render arguments.
  virtual void addBackendArgs(PropertySet& args) const = 0;
  // Brings the Output back to host memory once the render returned.
  virtual void finish(Image& output) = 0;
};

// openCLQueue: which of the host's OpenCL devices an OpenCL render uses.
std::unique_ptr<RenderBinding> bindImages(Backend backend, unsigned openCLQueue, HostInternals& host,
                                          const Image& source, const Image& output);

}  // namespace testhost
