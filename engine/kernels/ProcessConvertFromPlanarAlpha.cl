/* The final planes into the Output image, each pixel's alpha from the alpha image. */
#include "KernelLanguage.h"

__kernel void ProcessConvertFromPlanarAlpha(__global const float* src0, __global const float* src1,
                                            __global const float* src2, __global float4* dst,
                                            __global const float4* alpha, int width, int height) {
  const int x = get_global_id(0);
  const int y = get_global_id(1);
  if (x >= width || y >= height) return;
  const int i = y * width + x;
  dst[i] = (float4)(src0[i], src1[i], src2[i], alpha[i].w);
}
