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

/* The CUDA Blend kernels fuse the blend: amount x self in one fused multiply-add onto
 * keep x other. */
PM_INLINE float blendMixCuda(float other, float self, float keep, float amount) {
  return PM_FMA(amount, self, keep * other);
}

/* Unsharp mask clamped at 0; a result that is not a number fails the comparison and gives 0. */
PM_INLINE float unsharp(float input, float blurred, float scalar) {
  const float v = (input - blurred) * scalar + input;
  return (v > 0.0f) ? v : 0.0f;
}

/* The CUDA Subtract kernel fuses the unsharp mask: (input - blurred) x scalar + input as one
 * fused multiply-add, clamped at 0 as above. */
PM_INLINE float unsharpCuda(float input, float blurred, float scalar) {
  const float v = PM_FMA(input - blurred, scalar, input);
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

/* Halation add-back in the CUDA kernel: gain x blur + target fused, times the host's
 * 1 / (gain + 1), then mixed by amount in a fused multiply-add onto target x (1 - amount). */
PM_INLINE float halationAddBackCuda(float target, float blur, float gain, float gainDivisor, float amount) {
  const float p = PM_FMA(blur, gain, target) * gainDivisor;
  return PM_FMA(p, amount, target * (1.0f - amount));
}

PM_NAMESPACE_END

#endif
