// The grain filter on CUDA: the noise filtered in place, then added to the image by the amount.
#include "CudaLaunch.h"
#include "GrainMath.h"
#include "LaunchFunctions.h"
#include "ProcessFilterNoise.h"

namespace {

__global__ void ProcessFilterNoise(float* dst, const float* src, int width, int height, float mix) {
  const int i = pixelOffset(width, height);
  if (i < 0) return;
  dst[i] = pixelmath::addGrainCuda(dst[i], src[i], mix);
}

// The kernel shares its name with the stage class, which hides it outside this namespace.
constexpr auto addGrainKernel = ProcessFilterNoise;

}  // namespace

void runProcessFilterNoiseCuda(cudaStream_t stream, const PlanarPixel& noise, const PlanarPixel& temp,
                               const PlanarPixel& target, const ChannelTaps& kernels, float mix) {
  runProcessIMFilterCuda(stream, noise, temp, noise, kernels);
  launchPerPlane("ProcessFilterNoise", {&target, &noise}, [&](int c) {
    CUDA_LAUNCH(addGrainKernel, rowGrid(target.width, target.height), rowBlock(), stream)
    (cudaPlane(target, c), cudaPlane(noise, c), target.width, target.height, mix);
  });
}

void ProcessFilterNoise::processImagesCUDA() {
  runProcessFilterNoiseCuda(static_cast<cudaStream_t>(_pCudaStream), values_.noise, values_.temp,
                            values_.target, kernels_.view(), values_.mix);
}
