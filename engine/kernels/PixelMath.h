/* Per-pixel arithmetic shared by the CPU paths and the kernels. Kept to the C subset that
 * compiles as C++, CUDA and OpenCL C, so that every back end evaluates the same expressions.
 * Where the back ends differ on purpose, both variants live here side by side. */
#ifndef EMULSIA_PIXEL_MATH_H
#define EMULSIA_PIXEL_MATH_H

#if defined(__OPENCL_VERSION__)
#define PM_INLINE inline
#define PM_TABLE __global const float*
#elif defined(__CUDACC__)
#define PM_INLINE __host__ __device__ inline
#define PM_TABLE const float*
#else
#include <cmath>
#define PM_INLINE inline
#define PM_TABLE const float*
#endif

/* Table geometry of the 1D conversion tables. */
#define kLUT18bSamplePoints 262143.0f /* positions per kLUT_SCALE of linear value */
#define kLUTLogSamplePoints 68811.0f  /* highest position of a code-indexed table */
#define kLUT_SCALE 469.0f             /* linear value at the last lin-range position */
#define kLUTCodeScale 65535.0f        /* code value 1.0 sits at this position */

#if !defined(__OPENCL_VERSION__) && !defined(__CUDACC__)
/* CPU: the upper bound is applied first, so a NaN position lands on the last entry. Written
 * with comparisons rather than fminf/fmaxf, which would drop the NaN the other way. */
PM_INLINE float clampUpperFirst(float p, float upper) {
  p = (p < upper) ? p : upper;
  return (p > 0.0f) ? p : 0.0f;
}

/* Code-indexed lookup: the entry at the truncated position, no interpolation. */
PM_INLINE float lookupCodeIndexedCpu(PM_TABLE table, float v) {
  const float p = clampUpperFirst(v * kLUTCodeScale, kLUTLogSamplePoints);
  return table[(int)p];
}

/* Lin-range lookup: position (v x 262143) / 469, linear interpolation with the next entry;
 * the result is formed as f x next + (1 - f) x this. */
PM_INLINE float lookupLinRangeCpu(PM_TABLE table, float v) {
  const float p = clampUpperFirst((v * kLUT18bSamplePoints) / kLUT_SCALE, kLUT18bSamplePoints - 1.0f);
  const float f = p - std::floor(p);
  const int i = (int)p;
  return f * table[i + 1] + (1.0f - f) * table[i];
}

/* ---- Detail, halation and planar stages (CPU) ---- */

/* Linear mix of a stage result into its input; keep = 1 - amount, formed once by the caller. */
PM_INLINE float mixCpu(float other, float self, float keep, float amount) {
  return keep * other + amount * self;
}

/* Unsharp mask clamped at 0; a result that is not a number fails the comparison and gives 0. */
PM_INLINE float unsharpCpu(float input, float blurred, float scalar) {
  const float v = (input - blurred) * scalar + input;
  return (v > 0.0f) ? v : 0.0f;
}

/* Halation add-back: the weighted mean of image and blur by the gain, mixed by amount. */
PM_INLINE float halationCpu(float target, float blur, float gain, float amount, float keep) {
  return ((gain * blur + target) / (gain + 1.0f)) * amount + target * keep;
}
#endif

#endif
