/* Per-pixel steps of the detail and halation stages. */
#ifndef EMULSIA_DETAIL_MATH_H
#define EMULSIA_DETAIL_MATH_H

#include "KernelLanguage.h"

PM_NAMESPACE_BEGIN

/* A stage result blended into its input: keep x other + amount x self, keep = 1 - amount formed
 * once by the caller. */
PM_INLINE float blendMix(float other, float self, float keep, float amount) {
  return keep * other + amount * self;
}

/* Unsharp mask clamped at 0; a result that is not a number fails the comparison and gives 0. */
PM_INLINE float unsharp(float input, float blurred, float scalar) {
  const float v = (input - blurred) * scalar + input;
  return (v > 0.0f) ? v : 0.0f;
}

/* Halation add-back on the CPU: the weighted mean of image and blur by the gain, dividing by
 * gain + 1, mixed by amount. */
PM_INLINE float halationAddBackCpu(float target, float blur, float gain, float amount, float keep) {
  return ((gain * blur + target) / (gain + 1.0f)) * amount + target * keep;
}

PM_NAMESPACE_END

#endif
