/*
 * Resamples each plane with the lanczos kernel, using a centre and zoom computed once on the host
 * from the frame index and the weave settings. Sharing that one geometry keeps the three channels
 * aligned with each other.
 */
#include "KernelSources.h"
#include "OpenClLaunch.h"
#include "OpenClStages.h"
#include "ProcessPixelInterpolate.h"

void runProcessPixelInterpolateOpenCl(cl_command_queue queue, const PlanarPixel& src, const PlanarPixel& dst,
                                      float weave, float amplitudeX, float amplitudeY, uint64_t frameIdx) {
  const OpenClKernel kernel(queue, kProcessPixelInterpolateSource, "lanczos");
  const int width = dst.width;
  const int height = dst.height;
  const KernelWeaveGeometry g = kernelWeaveGeometry(frameIdx, weave, amplitudeX, amplitudeY,
                                                    static_cast<float>(width), static_cast<float>(height));
  // Both sides are rounded up to multiples of 16, so 1920 x 1080 launches 1920 x 1088 work-items.
  const LaunchGeometry geometry = tileGeometry(width, height);
  for (int c = 0; c < 3; ++c) {
    const cl_mem out = planeOf(dst, c);
    const cl_mem in = planeOf(src, c);
    // A missing buffer skips this plane alone; the other channels are still processed.
    if (!buffersPresent({out, in})) continue;
    kernel.launch(geometry, out, in, width, height, g.xCenter, g.yCenter, g.zoomFactor);
  }
}

void ProcessPixelInterpolate::processImagesOpenCL() {
  runProcessPixelInterpolateOpenCl(static_cast<cl_command_queue>(_pOpenCLCmdQ), values_.src, values_.dst,
                                   values_.weave, values_.amplitudeX, values_.amplitudeY, values_.frameIdx);
}
