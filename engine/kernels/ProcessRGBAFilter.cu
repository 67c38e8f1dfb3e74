// The detail blur and the halation blur on CUDA: the separable filter, then the blend with the
// input. There is no shortcut for mix 0: the filter always runs.
#include "BlendKernel.cuh"
#include "LaunchFunctions.h"
#include "ProcessRGBAFilter.h"

void runProcessRGBAFilterCuda(cudaStream_t stream, const PlanarPixel& input, const PlanarPixel& temp,
                              const PlanarPixel& output, const ChannelTaps& kernels, float mix) {
  runProcessIMFilterCuda(stream, input, temp, output, kernels);
  blendPlanes(stream, output, input, mix);
}

void ProcessRGBAFilter::processImagesCUDA() {
  runProcessRGBAFilterCuda(static_cast<cudaStream_t>(_pCudaStream), values_.input, values_.temp,
                           values_.output, kernels_.view(), values_.mix);
}
