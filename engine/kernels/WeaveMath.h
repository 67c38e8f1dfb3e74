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

PM_NAMESPACE_END

#endif
