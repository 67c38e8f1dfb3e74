/*
 * Applies a per-channel gain to the target planes from the blurred planes and an encoding table.
 * The table is uploaded once per call and shared by three launches, one per plane.
 */
#include "KernelSources.h"
#include "LutLookup.h"
#include "OpenClBuffers.h"
#include "OpenClLaunch.h"
#include "OpenClStages.h"
#include "ProcessRGBAGain.h"

void runProcessRGBAGainOpenCl(cl_command_queue queue, int width, int height, float mix, const float gain[3],
                              const float* encodeLogLUT, const PlanarPixel& blur, const PlanarPixel& target) {
  const OpenClKernel kernel(queue, kProcessRGBAGainSource, "ProcessRGBAGain");
  // All 262,144 entries: the interpolation reads up to entry 262,143.
  cl_mem table = allocOpenClBuffer(queue, static_cast<size_t>(pixelmath::kLinRangeEntries) * sizeof(float),
                                   encodeLogLUT);
  const LaunchGeometry geometry = rowGeometry(width, height);
  for (int c = 0; c < 3; ++c) {
    const cl_mem dst = planeOf(target, c);
    const cl_mem src = planeOf(blur, c);
    // The table is part of the check for each plane, so without it no channel is processed.
    if (!buffersPresent({dst, src, table})) continue;
    // Computed once here rather than per pixel: a gain of 0.25 gives 1 / 1.25 = 0.8, and a gain of
    // 0 gives 1.
    const float gainDivisor = 1.0f / (gain[c] + 1.0f);
    kernel.launch(geometry, dst, src, table, width, height, mix, gain[c], gainDivisor);
  }
  // Released after the last enqueue; OpenCL keeps the memory until the queued launches have
  // finished with it.
  if (table != nullptr) releaseOpenClBuffer(table);
}

void ProcessRGBAGain::processImagesOpenCL() {
  runProcessRGBAGainOpenCl(static_cast<cl_command_queue>(_pOpenCLCmdQ), values_.target.width,
                           values_.target.height, values_.mix, values_.gain, values_.encodeLogLUT,
                           values_.blur, values_.target);
}
