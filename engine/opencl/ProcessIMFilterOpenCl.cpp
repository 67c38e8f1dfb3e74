#include "KernelSources.h"
#include "OpenClBuffers.h"
#include "OpenClLaunch.h"
#include "OpenClStages.h"

// Per channel: the weights written into the one weights buffer (a blocking write, so the same
// buffer serves the next channel), a row pass src -> tmp stored transposed, and a row pass over
// the transposed tmp -> dst, which filters the columns and restores the layout.
void runProcessIMFilterOpenCl(cl_command_queue queue, const PlanarPixel& src, const PlanarPixel& tmp,
                              const PlanarPixel& dst, const float* const kernels[3], int kernelLen) {
  const OpenClKernel kernel(queue, kProcessIMFilterSource, "imfilter");
  const int w = dst.width;
  const int h = dst.height;
  const size_t bytes = static_cast<size_t>(kernelLen > 0 ? kernelLen : 0) * sizeof(float);
  cl_mem weights = allocOpenClBuffer(queue, bytes, nullptr);
  if (weights == nullptr) {
    // No pass runs without weights; dst keeps its contents (the failure is noted).
    return;
  }
  const LaunchGeometry rows = tileGeometry(w, h);
  const LaunchGeometry columns = tileGeometry(h, w);
  for (int c = 0; c < 3; ++c) {
    const cl_mem in = planeOf(src, c);
    const cl_mem between = planeOf(tmp, c);
    const cl_mem out = planeOf(dst, c);
    if (!buffersPresent({in, between, out})) continue;
    writeOpenClBuffer(queue, weights, bytes, kernels[c]);
    kernel.launch(rows, between, in, weights, w, h, kernelLen);
    kernel.launch(columns, out, between, weights, h, w, kernelLen);
  }
  releaseOpenClBuffer(weights);
}
