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

/* Halation add-back on the GPU: the host's reciprocal gainDivisor = 1 / (gain + 1)
 * multiplies where the CPU divides, and the mix is one fused multiply-add onto target x keep; the
 * results may differ from the CPU form in the last bits. (The CUDA build also fuses the first step,
 * blur x gain + target, which this OpenCL form rounds before the multiplication.) */
PM_INLINE float halationAddBackGpu(float target, float blur, float gain, float gainDivisor, float amount,
                                   float keep) {
  const float p = (blur * gain + target) * gainDivisor;
  return PM_FMA(p, amount, target * keep);
}

PM_NAMESPACE_END

#endif
