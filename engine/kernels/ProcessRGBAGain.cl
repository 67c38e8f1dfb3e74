/* The halation add-back, blend and encode to Kessa4 code values. */
#include "DetailMath.h"
#include "LutLookup.h"

__kernel void ProcessRGBAGain(__global float* dst, __global const float* src, __global const float* encodeLogLUT,
                              int width, int height, float mix, float gain, float gainDivisor) {
  const int x = get_global_id(0);
  const int y = get_global_id(1);
  if (x >= width || y >= height) return;
  const int i = y * width + x;
  const float mixed = halationAddBackGpu(dst[i], src[i], gain, gainDivisor, mix, 1.0f - mix);
  dst[i] = lookupLinRangeReciprocalGpu(encodeLogLUT, mixed);
}
