// The Source image into planes on CUDA, made finite on the way in as on the CPU. Its work is ordered
// by the stream alone: no kernel check.
#include "CudaLaunch.h"
#include "LaunchFunctions.h"
#include "LutLookup.h"
#include "ProcessConvertToPlanar.h"

namespace {

__global__ void ProcessConvertToPlanar(const float4* src, float* dst0, float* dst1, float* dst2, int width,
                                       int height, float inputTop) {
  const int i = pixelOffset(width, height);
  if (i < 0) return;
  const float4 p = src[i];
  dst0[i] = pixelmath::finiteInput(p.x, inputTop);
  dst1[i] = pixelmath::finiteInput(p.y, inputTop);
  dst2[i] = pixelmath::finiteInput(p.z, inputTop);
}

// The kernel shares its name with the stage class, which hides it outside this namespace.
constexpr auto toPlanarKernel = ProcessConvertToPlanar;

}  // namespace

// GPU planes have no border.
void runProcessConvertToPlanarCuda(cudaStream_t stream, int width, int height, int, const void* src,
                                   void* const plane[3], float inputTop) {
  if (!buffersPresent({src, plane[0], plane[1], plane[2]})) return;
  CUDA_LAUNCH(toPlanarKernel, rowGrid(width, height), rowBlock(), stream)
  (static_cast<const float4*>(src), static_cast<float*>(plane[0]), static_cast<float*>(plane[1]),
   static_cast<float*>(plane[2]), width, height, inputTop);
}

void ProcessConvertToPlanar::processImagesCUDA() {
  const PlanarPixel& dst = values_.dst;
  runProcessConvertToPlanarCuda(static_cast<cudaStream_t>(_pCudaStream), dst.width, dst.height, dst.border,
                                values_.srcImage->getPixelData(), dst.plane, values_.inputTop);
}
