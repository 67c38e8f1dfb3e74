// Every shared per-pixel header in one CUDA translation unit, compiled with the options the CUDA
// kernels use.
#include "DetailMath.h"
#include "GrainMath.h"
#include "LutLookup.h"
#include "PrintLookMath.h"
#include "WeaveMath.h"

namespace {

__global__ void SharedHeadersCheck(float* dst, const float* lut, const float3* lut3d) {
  using namespace pixelmath;
  const int i = blockIdx.x * blockDim.x + threadIdx.x;
  const float v = dst[i];
  const float3 look = tetrahedralLookup(make_float3(v, v, v), lut3d, 2);
  dst[i] = lookupCodeIndexedGpu(lut, v) + lookupLinRangeGpu(lut, v) + lookupCodeIndexedCpu(lut, v) +
           lookupLinRangeCpu(lut, v) + blendMix(v, v, 0.5f, 0.5f) + unsharp(v, v, 1.0f) +
           halationAddBackCpu(v, v, 1.0f, 1.0f, 0.0f) + generateRandomNumber(i, i, 0u, 0u) +
           grainSigma(1.0f, 0.0f, v) + coupleGrain(v, v, 0.1f, v, 0.1f) +
           (float)findNearestNeighbourIndex(v, lut, 4) + lanczosWeight(v) + look.x +
           finiteInput(v, ioInputTop(i & 1));
}

}  // namespace

void launchSharedHeadersCheck(float* dst, const float* lut, const float3* lut3d) {
  SharedHeadersCheck<<<1, 64>>>(dst, lut, lut3d);
}
