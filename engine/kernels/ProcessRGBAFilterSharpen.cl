/* The detail sharpen: the input converted to Kessa4 code values through the I/O
 * space's table, the unsharp mask, the blend, and the decode to scene-linear values. */
#include "BlendKernel.h"
#include "DetailMath.h"
#include "LutLookup.h"

/* dst = max(0, src + (src - dst) x detailSharpScalar), dst holding the blur. */
__kernel void Subtract(__global float* dst, __global const float* src, int width, int height,
                       float detailSharpScalar) {
  const int x = get_global_id(0);
  const int y = get_global_id(1);
  if (x >= width || y >= height) return;
  const int i = y * width + x;
  dst[i] = unsharp(src[i], dst[i], detailSharpScalar);
}

/* The lin-range lookup, in place. */
__kernel void ApplyInvLUT(__global float* dst, __global const float* lut, int width, int height) {
  const int x = get_global_id(0);
  const int y = get_global_id(1);
  if (x >= width || y >= height) return;
  const int i = y * width + x;
  dst[i] = lookupLinRangeGpu(lut, dst[i]);
}

/* The code-indexed lookup, in place. */
__kernel void ApplyLUT(__global float* dst, __global const float* lut, int width, int height) {
  const int x = get_global_id(0);
  const int y = get_global_id(1);
  if (x >= width || y >= height) return;
  const int i = y * width + x;
  dst[i] = lookupCodeIndexedGpu(lut, dst[i]);
}
