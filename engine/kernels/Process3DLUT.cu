// The print look on CUDA: the Output image graded in place, one thread per pixel.
#include "CudaLaunch.h"
#include "DetailMath.h"
#include "LaunchFunctions.h"
#include "LutLookup.h"
#include "PrintLookMath.h"
#include "Process3DLUT.h"

namespace {

using namespace pixelmath;

__device__ inline float outputLookup(const float* table, bool isLinRange, float v) {
  return isLinRange ? lookupLinRangeGpu(table, v) : lookupCodeIndexedGpu(table, v);
}

// A null table stands for no table.
__global__ void Process3DLUT(const float4* src, float4* dst, const float3* lut3d, int width, int height,
                             int lutSize, float mix, const float* lut1d, const float* lut1din,
                             bool isLinRange) {
  const int i = pixelOffset(width, height);
  if (i < 0) return;
  const float4 p = src[i];
  float3 in = {p.x, p.y, p.z};
  if (lut1din)
    in = {lookupCodeIndexedGpu(lut1din, in.x), lookupCodeIndexedGpu(lut1din, in.y),
          lookupCodeIndexedGpu(lut1din, in.z)};
  const float3 look = tetrahedralLookup(in, lut3d, lutSize);
  const float keep = 1.0f - mix;
  float3 out = {blendMix(in.x, look.x, keep, mix), blendMix(in.y, look.y, keep, mix),
                blendMix(in.z, look.z, keep, mix)};
  if (lut1d)
    out = {outputLookup(lut1d, isLinRange, out.x), outputLookup(lut1d, isLinRange, out.y),
           outputLookup(lut1d, isLinRange, out.z)};
  dst[i] = float4{out.x, out.y, out.z, p.w};
}

// A device copy of the table, or null for a bypass table (and when the allocation failed: the
// kernel then goes without it, and the logged failure fails the render).
float* uploadUnlessBypass(cudaStream_t stream, const Lut1D& table) {
  if (table.bypass) return nullptr;
  return static_cast<float*>(allocCudaBuffer(stream, table.table.size() * sizeof(float), table.table.data()));
}

// The kernel shares its name with the stage class, which hides it outside this namespace.
constexpr auto lookKernel = Process3DLUT;

}  // namespace

void runProcess3DLUTCuda(cudaStream_t stream, int width, int height, float mix, const float* lut3d,
                         int lutSize, const void* src, void* dst, const Lut1D& lut1d, const Lut1D& lut1din) {
  const size_t entries =
      static_cast<size_t>(lutSize) * static_cast<size_t>(lutSize) * static_cast<size_t>(lutSize);
  auto* table = static_cast<float3*>(allocCudaBuffer(stream, entries * sizeof(float3), lut3d));
  float* output = uploadUnlessBypass(stream, lut1d);
  float* input = uploadUnlessBypass(stream, lut1din);
  if (buffersPresent({table, src, dst})) {
    CUDA_LAUNCH(lookKernel, rowGrid(width, height), rowBlock(), stream)
    (static_cast<const float4*>(src), static_cast<float4*>(dst), table, width, height, lutSize, mix, output,
     input, lut1d.isLinRange);
    checkKernelRun("Process3DLUT");
  }
  freeCudaBuffer(stream, table);
  if (!lut1d.bypass) freeCudaBuffer(stream, output);
  if (!lut1din.bypass) freeCudaBuffer(stream, input);
}

void Process3DLUT::processImagesCUDA() {
  void* image = values_.dstImage->getPixelData();
  runProcess3DLUTCuda(static_cast<cudaStream_t>(_pCudaStream), _renderWindow.x2 - _renderWindow.x1,
                      _renderWindow.y2 - _renderWindow.y1, values_.mix, lut3d_.data(), values_.lutSize, image,
                      image, *values_.lut1d, *values_.lut1din);
}
