/* The separable filter's GPU pass: filters one plane along its rows with clamped
 * taps and stores the result transposed, so that a second launch with width and height exchanged
 * filters the columns and restores the layout.
 *
 * A work-group reads its rows' clamped source columns into local memory once per chunk of taps,
 * and every work-item then takes its taps from there: neighbouring work-items share all but one
 * of their samples, which they would otherwise each gather from global memory. */
#include "FilterMath.h"

#define BLOCKDIM 16
/* Taps summed per chunk, and the source columns that the BLOCKDIM outputs of a row need for them
 * (BLOCKDIM + CHUNK_TAPS - 1), rounded up to whole rows of work-items. */
#define CHUNK_TAPS 32
#define STAGE_ROUNDS ((BLOCKDIM + CHUNK_TAPS - 1 + BLOCKDIM - 1) / BLOCKDIM)
#define STAGED_COLUMNS (STAGE_ROUNDS * BLOCKDIM)

/* Adds the chunk's first `count` taps to the running sum in tap order, each as a fused
 * multiply-add. Taps past the kernel's end read clamped samples and the last weight; their results
 * are discarded. Unrolled, a chunk is a straight run of arithmetic between two barriers, which CPU
 * devices turn into one loop over the work-group's items and vectorise across them. */
static inline float accumulateChunk(float sum, __local const float* samples, __local const float* weights,
                                    int count) {
#pragma unroll
  for (int u = 0; u < CHUNK_TAPS; ++u) {
    const float next = filterTapGpu(sum, samples[u], weights[u]);
    sum = u < count ? next : sum;
  }
  return sum;
}

__kernel __attribute__((work_group_size_hint(BLOCKDIM, BLOCKDIM, 1))) void imfilter(
    __global float* dst, __global const float* src, __global const float* filterKernel, int width, int height,
    int kernelLen) {
  __local float tile[BLOCKDIM][BLOCKDIM + 1];
  /* Two buffers, used by consecutive chunks in turn. The barrier after each chunk would let one
   * serve; but with the buffer's index varying by chunk, the compiler forms the sample addresses
   * inside the chunk loop from the work-item's own id, and CPU devices then read the samples as
   * contiguous vectors instead of gathering them through addresses saved per work-item. */
  __local float samples[2][BLOCKDIM][STAGED_COLUMNS];
  __local float weights[2][BLOCKDIM * BLOCKDIM];
  const size_t tx = get_local_id(0);
  const size_t ty = get_local_id(1);
  const int bx = get_group_id(0);
  const int by = get_group_id(1);

  /* Work-items outside the image filter clamped samples too and store nothing below. */
  const int row = clamp(by * BLOCKDIM + (int)ty, 0, height - 1) * width;
  const int groupFirst = bx * BLOCKDIM - kernelLen / 2;
  const int chunks = (kernelLen + CHUNK_TAPS - 1) / CHUNK_TAPS;
  float sum = 0.0f;
  for (int chunk = 0; chunk < chunks; ++chunk) {
    const size_t buffer = chunk & 1;
    const int first = chunk * CHUNK_TAPS;
    /* A loop rather than unrolled rounds: unrolled, the compiler pairs the rounds' clamps into short
     * vectors, and CPU devices can then no longer vectorise the staging across work-items. */
    for (int round = 0; round < STAGE_ROUNDS; ++round) {
      const int column = (int)tx + BLOCKDIM * round;
      samples[buffer][ty][column] = src[row + clamp(groupFirst + first + column, 0, width - 1)];
    }
    /* Every work-item stages one weight, so that no branch divides the group; only the chunk's
     * first CHUNK_TAPS are read. */
    const size_t item = ty * BLOCKDIM + tx;
    weights[buffer][item] = filterKernel[min(first + (int)item, kernelLen - 1)];
    barrier(CLK_LOCAL_MEM_FENCE);
    sum = accumulateChunk(sum, &samples[buffer][ty][tx], weights[buffer], kernelLen - first);
    /* The next chunk is staged once every work-item has summed this one. The barrier also keeps
     * the loop counter's update out of the accumulation above, whose loop over the work-group's
     * items CPU devices then vectorise twice as wide. */
    barrier(CLK_LOCAL_MEM_FENCE);
  }
  tile[ty][tx] = sum;
  barrier(CLK_LOCAL_MEM_FENCE);

  /* The value of pixel (bx x 16 + ty, by x 16 + tx), written to its transposed place. */
  const int xt = bx * BLOCKDIM + (int)ty;
  const int yt = by * BLOCKDIM + (int)tx;
  if (yt < height && xt < width) dst[xt * height + yt] = tile[tx][ty];
}
