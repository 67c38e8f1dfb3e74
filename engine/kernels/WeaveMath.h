/* The resampling filter of the gate weave. */
#ifndef EMULSIA_WEAVE_MATH_H
#define EMULSIA_WEAVE_MATH_H

#include "KernelLanguage.h"

PM_NAMESPACE_BEGIN

PM_CONSTANT int kLanczosRadius = 3;
PM_CONSTANT float kLanczosPi = 3.1415927f;

/* Lanczos weight of radius 3 at distance d. */
PM_INLINE float lanczosWeight(float d) {
  const float radius = (float)kLanczosRadius;
  if (d == 0.0f) return 1.0f;
  if (d < -radius || d > radius) return 0.0f;
  const float a = d * kLanczosPi;
  return ((radius * PM_SIN(a)) * PM_SIN(a / radius)) / (a * a);
}

/* One tap of the resampling sum: the CPU rounds the product before the add, the kernels fuse
 * them, so sums differ in the last bits. */
PM_INLINE float lanczosAccumulateCpu(float sum, float weight, float sample) {
  return sum + weight * sample;
}
PM_INLINE float lanczosAccumulateGpu(float sum, float weight, float sample) {
  return PM_FMA(weight, sample, sum);
}

/* The kernels' sample position along one axis: the offset of pixel p from the image centre times
 * zoomFactor, moved to the weave centre, in float. (The CPU divides by the reciprocal zoom in double
 * and works in padded coordinates; the CUDA build fuses the multiply and the add.) */
PM_INLINE float weaveSamplePositionGpu(int p, float extent, float zoomFactor, float centre) {
  return ((float)p - extent * 0.5f) * zoomFactor + centre;
}

/* The kernels' weight of tap k (0 .. 6) at sample position s with s0 = floor(s): L(s - s0 + 3 - k),
 * evaluated left to right, where the CPU forms s - (s0 - 3 + k). */
PM_INLINE float lanczosTapWeightGpu(float s, int s0, int k) {
  return lanczosWeight(s - (float)s0 + (float)kLanczosRadius - (float)k);
}

/* Sample position of the CUDA lanczos kernel along one axis: the pixel's offset from the image
 * centre times the zoom factor, fused onto the weave centre. The CPU path divides by the
 * reciprocal zoom in double precision instead. */
PM_INLINE float lanczosPositionCuda(int p, float extent, float zoomFactor, float centre) {
  return PM_FMA((float)p - extent * 0.5f, zoomFactor, centre);
}

PM_NAMESPACE_END

#endif
