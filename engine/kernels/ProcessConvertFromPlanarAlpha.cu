// The final planes into the Output image on CUDA, alpha from the Source. Its work is ordered by the
// stream alone: no kernel check.
#include "CudaLaunch.h"
#include "LaunchFunctions.h"
#include "ProcessConvertFromPlanarAlpha.h"

namespace {

__global__ void ProcessConvertFromPlanarAlpha(const float* src0, const float* src1, const float* src2,
                                              float4* dst, const float4* alpha, int width, int height) {
  const int i = pixelOffset(width, height);
  if (i < 0) return;
  dst[i] = float4{src0[i], src1[i], src2[i], alpha[i].w};
}

// The kernel shares its name with the stage class, which hides it outside this namespace.
constexpr auto fromPlanarKernel = ProcessConvertFromPlanarAlpha;

}  // namespace

// GPU planes have no border.
void runProcessConvertFromPlanarAlphaCuda(cudaStream_t stream, int width, int height, int,
                                          void* const plane[3], void* dst, const void* alpha) {
  if (!buffersPresent({plane[0], plane[1], plane[2], dst, alpha})) return;
  CUDA_LAUNCH(fromPlanarKernel, rowGrid(width, height), rowBlock(), stream)
  (static_cast<const float*>(plane[0]), static_cast<const float*>(plane[1]),
   static_cast<const float*>(plane[2]), static_cast<float4*>(dst), static_cast<const float4*>(alpha), width,
   height);
}

void ProcessConvertFromPlanarAlpha::processImagesCUDA() {
  runProcessConvertFromPlanarAlphaCuda(
      static_cast<cudaStream_t>(_pCudaStream), _renderWindow.x2 - _renderWindow.x1,
      _renderWindow.y2 - _renderWindow.y1, values_.src.border, values_.src.plane,
      values_.dstImage->getPixelData(), values_.alphaImage->getPixelData());
}
