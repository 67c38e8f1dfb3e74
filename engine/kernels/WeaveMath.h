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

/* Sample position of the CUDA lanczos kernel along one axis: the pixel's offset from the image
 * centre times the zoom factor, fused onto the weave centre. The CPU path divides by the
 * reciprocal zoom in double precision instead. */
PM_INLINE float lanczosPositionCuda(int p, float extent, float zoomFactor, float centre) {
  return PM_FMA((float)p - extent * 0.5f, zoomFactor, centre);
}

/* One tap of the CUDA lanczos kernel: weight x sample fused onto the sum, where the CPU rounds
 * the product first. */
PM_INLINE float lanczosTapCuda(float sum, float weight, float sample) {
  return PM_FMA(weight, sample, sum);
}

PM_NAMESPACE_END

#endif
