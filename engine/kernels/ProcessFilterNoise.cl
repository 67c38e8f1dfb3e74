/* The filtered grain added to the image by the grain amount. */
#include "GrainMath.h"

__kernel void ProcessFilterNoise(__global float* dst, __global const float* src, int width, int height, float mix) {
  const int x = get_global_id(0);
  const int y = get_global_id(1);
  if (x >= width || y >= height) return;
  const int i = y * width + x;
  dst[i] = addGrain(dst[i], src[i], mix);
}
