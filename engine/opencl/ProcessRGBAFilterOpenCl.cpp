/*
 * Filters the input into the output, then blends the two by mix. The launches carry no wait lists,
 * so the blend relies on the queue running them in order.
 */
#include "KernelSources.h"
#include "OpenClLaunch.h"
#include "OpenClStages.h"
#include "ProcessRGBAFilter.h"

// The filter always runs, also for mix 0; the blend follows unless mix is 1.
void runProcessRGBAFilterOpenCl(cl_command_queue queue, const PlanarPixel& input, const PlanarPixel& temp,
                                const PlanarPixel& output, const float* const kernels[3], int kernelLen,
                                float mix) {
  // The blend reads input again after this pass, so output must not share its buffers unless mix
  // is 1.
  runProcessIMFilterOpenCl(queue, input, temp, output, kernels, kernelLen);
  if (mix == 1.0f) return;
  const OpenClKernel blend(queue, kProcessRGBAFilterSource, "Blend");
  launchPerPlane(blend, output, input, [mix](int) { return mix; });
}

void ProcessRGBAFilter::processImagesOpenCL() {
  const ChannelTaps taps = kernels_.view();
  runProcessRGBAFilterOpenCl(static_cast<cl_command_queue>(_pOpenCLCmdQ), values_.input, values_.temp,
                             values_.output, taps.taps, static_cast<int>(taps.length), values_.mix);
}
