/* Gate weave: every destination pixel resampled with a Lanczos filter of radius 3
 * around its moved and magnified position. A column's seven horizontal weights and a row's seven
 * vertical ones are computed once per work-group and shared through local memory. */
#include "WeaveMath.h"

#define lc_KernelSize 3
#define lc_Taps (2 * lc_KernelSize + 1)
#define BLOCK_X 16
#define BLOCK_Y 16

/* The 7 x 7 taps around (x0, y0) with the shared weights, clamped to the image. */
static inline float lanczos_interpolate(__global const float* src, int width, int height, int x0, int y0,
                                        __local float (*columnWeights)[BLOCK_X], int lx,
                                        __local float (*rowWeights)[BLOCK_Y], int ly) {
  float sum = 0.0f;
  float total = 0.0f;
  for (int j = 0; j < lc_Taps; ++j) {
    const int row = clamp(y0 - lc_KernelSize + j, 0, height - 1) * width;
    const float vertical = rowWeights[j][ly];
    for (int i = 0; i < lc_Taps; ++i) {
      const float w = columnWeights[i][lx] * vertical;
      sum = lanczosAccumulateGpu(sum, w, src[row + clamp(x0 - lc_KernelSize + i, 0, width - 1)]);
      total += w;
    }
  }
  return sum / total;
}

__kernel __attribute__((work_group_size_hint(BLOCK_X, BLOCK_Y, 1))) void lanczos(
    __global float* dst, __global const float* src, int width, int height, float x_center, float y_center,
    float zoom_factor) {
  __local float columnWeights[lc_Taps][BLOCK_X];
  __local float rowWeights[lc_Taps][BLOCK_Y];
  const int x = get_global_id(0);
  const int y = get_global_id(1);
  const int lx = get_local_id(0);
  const int ly = get_local_id(1);
  const float sx = weaveSamplePositionGpu(x, (float)width, zoom_factor, x_center);
  const float sy = weaveSamplePositionGpu(y, (float)height, zoom_factor, y_center);
  const int x0 = (int)floor(sx);
  const int y0 = (int)floor(sy);
  /* Every work-item takes part up to the barrier, also those outside the image. */
  if (ly < lc_Taps) columnWeights[ly][lx] = lanczosTapWeightGpu(sx, x0, ly);
  if (lx < lc_Taps) rowWeights[lx][ly] = lanczosTapWeightGpu(sy, y0, lx);
  barrier(CLK_LOCAL_MEM_FENCE);
  if (x < width && y < height)
    dst[y * width + x] = lanczos_interpolate(src, width, height, x0, y0, columnWeights, lx, rowWeights, ly);
}
