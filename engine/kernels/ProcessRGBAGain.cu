// The halation add-back and the encode to Kessa4 code values on CUDA.
#include "CudaLaunch.h"
#include "DetailMath.h"
#include "LaunchFunctions.h"
#include "LutLookup.h"
#include "ProcessRGBAGain.h"

namespace {

__global__ void ProcessRGBAGain(float* dst, const float* src, const float* encodeLogLUT, int width,
                                int height, float mix, float gain, float gainDivisor) {
  const int i = pixelOffset(width, height);
  if (i < 0) return;
  const float p = pixelmath::halationAddBackCuda(dst[i], src[i], gain, gainDivisor, mix);
  dst[i] = pixelmath::lookupLinRangeByReciprocalCuda(encodeLogLUT, p);
}

// The kernel shares its name with the stage class, which hides it outside this namespace.
constexpr auto gainKernel = ProcessRGBAGain;

}  // namespace

void runProcessRGBAGainCuda(cudaStream_t stream, int width, int height, float mix, const float gain[3],
                            const float* encodeLogLUT, const PlanarPixel& blur, const PlanarPixel& target) {
  auto* table =
      static_cast<float*>(allocCudaBuffer(stream, pixelmath::kLinRangeEntries * sizeof(float), encodeLogLUT));
  if (buffersPresent({table})) {
    launchPerPlane("ProcessRGBAGain", {&target, &blur}, [&](int c) {
      const float gainDivisor = 1.0f / (gain[c] + 1.0f);
      CUDA_LAUNCH(gainKernel, rowGrid(width, height), rowBlock(), stream)
      (cudaPlane(target, c), cudaPlane(blur, c), table, width, height, mix, gain[c], gainDivisor);
    });
  }
  freeCudaBuffer(stream, table);
}

void ProcessRGBAGain::processImagesCUDA() {
  runProcessRGBAGainCuda(static_cast<cudaStream_t>(_pCudaStream), values_.target.width, values_.target.height,
                         values_.mix, values_.gain, values_.encodeLogLUT, values_.blur, values_.target);
}
