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
  launchPerPlane(kernel, target, noise, [mix](int) { return mix; });
}

void ProcessFilterNoise::processImagesOpenCL() {
  const ChannelTaps taps = kernels_.view();
  runProcessFilterNoiseOpenCl(static_cast<cl_command_queue>(_pOpenCLCmdQ), values_.noise, values_.temp,
                              values_.target, taps.taps, static_cast<int>(taps.length), values_.mix);
}
