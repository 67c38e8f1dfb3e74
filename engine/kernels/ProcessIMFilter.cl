/* The separable filter's GPU pass: filters one plane along its rows with clamped
 * taps and stores the result transposed, so that a second launch with width and height exchanged
 * filters the columns and restores the layout. */
#include "FilterMath.h"

#define BLOCKDIM 16

__kernel __attribute__((work_group_size_hint(BLOCKDIM, BLOCKDIM, 1))) void imfilter(
    __global float* dst, __global const float* src, __global const float* filterKernel, int width, int height,
    int kernelLen) {
  __local float tile[BLOCKDIM][BLOCKDIM + 1];
  const int tx = get_local_id(0);
  const int ty = get_local_id(1);
  const int bx = get_group_id(0);
  const int by = get_group_id(1);
  const int x = bx * BLOCKDIM + tx;
  const int y = by * BLOCKDIM + ty;

  /* Work-items outside the image filter clamped samples too and store nothing below. */
  const int row = clamp(y, 0, height - 1) * width;
  const int first = x - kernelLen / 2;
  float sum = 0.0f;
  for (int i = 0; i < kernelLen; ++i) {
    sum = filterTapGpu(sum, src[row + clamp(first + i, 0, width - 1)], filterKernel[i]);
    /* Every tap in step across the work-group: each work-item's sum stays a chain of dependent
     * fused multiply-adds in tap order, and a compiler that runs the work-items of a group in a
     * loop (as CPU devices do) can then run that loop across the work-items, many sums at once,
     * instead of waiting out each chain alone. */
    barrier(CLK_LOCAL_MEM_FENCE);
  }
  tile[ty][tx] = sum;
  barrier(CLK_LOCAL_MEM_FENCE);

  /* The value of pixel (bx x 16 + ty, by x 16 + tx), written to its transposed place. */
  const int xt = bx * BLOCKDIM + ty;
  const int yt = by * BLOCKDIM + tx;
  if (yt < height && xt < width) dst[xt * height + yt] = tile[tx][ty];
}
