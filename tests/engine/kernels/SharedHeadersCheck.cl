/* Every shared per-pixel header in one OpenCL program, so that the device compiler checks them
 * with the build options the plug-in uses. */
#include "DetailMath.h"
#include "GrainMath.h"
#include "LutLookup.h"
#include "PrintLookMath.h"
#include "WeaveMath.h"

__kernel void SharedHeadersCheck(__global float* dst, __global const float* lut,
                                 __global const float* lut3d) {
  const int i = get_global_id(0);
  const float v = dst[i];
  const float3 look = tetrahedralLookup((float3)(v, v, v), lut3d, 2);
  dst[i] = lookupCodeIndexedGpu(lut, v) + lookupLinRangeGpu(lut, v) + lookupCodeIndexedCpu(lut, v) +
           lookupLinRangeCpu(lut, v) + blendMix(v, v, 0.5f, 0.5f) + unsharp(v, v, 1.0f) +
           halationAddBackCpu(v, v, 1.0f, 1.0f, 0.0f) + generateRandomNumber(i, i, 0u, 0u) +
           grainSigma(1.0f, 0.0f, v) + coupleGrain(v, v, 0.1f, v, 0.1f) +
           (float)findNearestNeighbourIndex(v, lut, 4) + lanczosWeight(v) + look.x +
           finiteInput(v, ioInputTop(i & 1));
}
