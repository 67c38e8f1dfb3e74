/* The kernel Blend, one text for the two OpenCL sources that define it (ProcessRGBAFilter and
 * ProcessRGBAFilterSharpen): the kernel cache keys kernels by queue and name, so whichever source
 * is built first on a queue serves both. */
#ifndef EMULSIA_BLEND_KERNEL_H
#define EMULSIA_BLEND_KERNEL_H

#include "DetailMath.h"

#if defined(__OPENCL_VERSION__)
/* dst = (1 - mix) x src + mix x dst, one work-item per pixel of one plane. */
__kernel void Blend(__global float* dst, __global const float* src, int width, int height, float mix) {
  const int x = get_global_id(0);
  const int y = get_global_id(1);
  if (x >= width || y >= height) return;
  const int i = y * width + x;
  dst[i] = blendMix(src[i], dst[i], 1.0f - mix, mix);
}
#endif

#endif
