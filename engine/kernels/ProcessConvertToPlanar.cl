/* Red, green and blue of the Source image (float4 rows, tightly packed) into three planes; alpha
 * stays behind. Non-finite values are made finite here, as on the CPU, before any filter sees them. */
#include "LutLookup.h"

__kernel void ProcessConvertToPlanar(__global const float4* src, __global float* dst0, __global float* dst1,
                                     __global float* dst2, int width, int height, float inputTop) {
  const int x = get_global_id(0);
  const int y = get_global_id(1);
  if (x >= width || y >= height) return;
  const int i = y * width + x;
  const float4 p = src[i];
  dst0[i] = finiteInput(p.x, inputTop);
  dst1[i] = finiteInput(p.y, inputTop);
  dst2[i] = finiteInput(p.z, inputTop);
}
