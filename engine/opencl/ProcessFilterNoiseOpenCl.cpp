#include "KernelSources.h"
#include "OpenClLaunch.h"
#include "OpenClStages.h"
#include "ProcessFilterNoise.h"

// The noise filtered in place through temp, then added to the target by mix, also when mix is 1
// (which gives the CPU's plain addition).
void runProcessFilterNoiseOpenCl(cl_command_queue queue, const PlanarPixel& noise, const PlanarPixel& temp,
                                 const PlanarPixel& target, const float* const kernels[3], int kernelLen,
                                 float mix) {
  runProcessIMFilterOpenCl(queue, noise, temp, noise, kernels, kernelLen);
  const OpenClKernel kernel(queue, kProcessFilterNoiseSource, "ProcessFilterNoise");
  const LaunchGeometry geometry = rowGeometry(target.width, target.height);
  for (int c = 0; c < 3; ++c) {
    const cl_mem dst = planeOf(target, c);
    const cl_mem src = planeOf(noise, c);
    if (!buffersPresent({dst, src})) continue;
    kernel.launch(geometry, dst, src, target.width, target.height, mix);
  }
}

void ProcessFilterNoise::processImagesOpenCL() {
  const ChannelTaps taps = kernels_.view();
  runProcessFilterNoiseOpenCl(static_cast<cl_command_queue>(_pOpenCLCmdQ), values_.noise, values_.temp,
                              values_.target, taps.taps, static_cast<int>(taps.length), values_.mix);
}
