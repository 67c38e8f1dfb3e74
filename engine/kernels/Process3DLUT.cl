/* The print look: input table, tetrahedral lookup in the 3D table (read three floats
 * at a time), blend by mix, output table; alpha unchanged. The 1D tables are optional (null). */
#include "DetailMath.h"
#include "LutLookup.h"
#include "PrintLookMath.h"

__kernel void Process3DLUT(__global const float4* src, __global float4* dst, __global const float* lut3d,
                           __global const float* lut1d, __global const float* lut1din, int isLinRange, int width,
                           int height, int lutSize, float mix) {
  const int x = get_global_id(0);
  const int y = get_global_id(1);
  if (x >= width || y >= height) return;
  const int i = y * width + x;
  const float4 pixel = src[i];
  float3 rgb = pixel.xyz;
  if (lut1din) {
    rgb.x = lookupCodeIndexedGpu(lut1din, rgb.x);
    rgb.y = lookupCodeIndexedGpu(lut1din, rgb.y);
    rgb.z = lookupCodeIndexedGpu(lut1din, rgb.z);
  }
  const float3 look = tetrahedralLookup(rgb, lut3d, lutSize);
  const float keep = 1.0f - mix;
  rgb.x = blendMix(rgb.x, look.x, keep, mix);
  rgb.y = blendMix(rgb.y, look.y, keep, mix);
  rgb.z = blendMix(rgb.z, look.z, keep, mix);
  if (lut1d) {
    if (isLinRange) {
      rgb.x = lookupLinRangeGpu(lut1d, rgb.x);
      rgb.y = lookupLinRangeGpu(lut1d, rgb.y);
      rgb.z = lookupLinRangeGpu(lut1d, rgb.z);
    } else {
      rgb.x = lookupCodeIndexedGpu(lut1d, rgb.x);
      rgb.y = lookupCodeIndexedGpu(lut1d, rgb.y);
      rgb.z = lookupCodeIndexedGpu(lut1d, rgb.z);
    }
  }
  dst[i] = (float4)(rgb, pixel.w);
}
