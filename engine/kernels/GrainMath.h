/* Grain noise: a pure function of buffer position, channel and frame, so that every back end
 * draws the same numbers; its amplitude from the stock's grain curve, and the channel coupling.
 * The float conversions and the 0.5 offsets keep the seeds of the OpenGL noise this generator
 * reproduces. */
#ifndef EMULSIA_GRAIN_MATH_H
#define EMULSIA_GRAIN_MATH_H

#include "KernelLanguage.h"

PM_NAMESPACE_BEGIN

/* Jenkins one-at-a-time with the whole word as its only input step. */
PM_INLINE uint32_t hash(uint32_t h) {
  h += h << 10;
  h ^= h >> 6;
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}

/* The four terms of a seed; all but the column term are constant along a row. */
PM_INLINE uint32_t noiseColumnTerm(uint32_t x) {
  return PM_FLOAT_BITS((float)x + 0.5f);
}
PM_INLINE uint32_t noiseRowTerm(uint32_t y) {
  return hash(PM_FLOAT_BITS((float)y + 0.5f));
}
PM_INLINE uint32_t noiseFrameTerm(uint32_t frameidx) {
  return hash(PM_FLOAT_BITS((float)frameidx));
}
PM_INLINE uint32_t noiseChannelTerm(uint32_t c) {
  return hash(PM_FLOAT_BITS(1.23f + (float)c));
}

/* noiseChannelTerm(c) for R, G and B, which the CUDA kernel takes as constants. */
PM_CONSTANT uint32_t kNoiseChannelTermRCuda = 0x0A6229E6u;
PM_CONSTANT uint32_t kNoiseChannelTermGCuda = 0x32DD3DD3u;
PM_CONSTANT uint32_t kNoiseChannelTermBCuda = 0xCF227AB3u;

PM_INLINE uint32_t hash_seed(uint32_t x, uint32_t y, uint32_t frameidx, uint32_t c) {
  return hash(noiseColumnTerm(x) ^ noiseRowTerm(y) ^ noiseFrameTerm(frameidx) ^ noiseChannelTerm(c));
}

/* The low 23 bits as a float in [0, 1) in steps of 2^-23. */
PM_INLINE float floatConstruct(uint32_t h) {
  return PM_BITS_FLOAT((h & 0x007FFFFFu) | 0x3F800000u) - 1.0f;
}

/* A cubed uniform variable in [-2.5, 2.5) from a hashed seed: small values are far more likely
 * than large ones. */
PM_INLINE float noiseFromSeed(uint32_t seed) {
  const float r = floatConstruct(seed) * 2.0f - 1.0f;
  return ((r * r) * r) * 2.5f;
}

PM_INLINE float generateRandomNumber(uint32_t x, uint32_t y, uint32_t frameidx, uint32_t c) {
  return noiseFromSeed(hash_seed(x, y, frameidx, c));
}

/* The grain segment of v on a strictly increasing axis: the greatest i with domain[i] <= v,
 * 0 below the axis and for NaN, the last index above it. This is the index of a scan for the
 * smallest non-negative difference v - domain[i] with the first index winning ties, found by
 * bisection without branches on the data; the step back covers axes so sparse that two
 * differences round alike. */
PM_INLINE int findNearestNeighbourIndex(float v, PM_TABLE domain, int size) {
  if (!(v >= domain[0])) return 0;
  if (v > domain[size - 1]) return size - 1;
  int base = 0;
  int span = size;
  while (span > 1) {
    const int step = span >> 1;
    base = (domain[base + step] <= v) ? base + step : base;
    span -= step;
  }
  while (base > 0 && v - domain[base - 1] == v - domain[base]) --base;
  return base;
}

/* Grain amplitude on the segment's line, never below 0.002 (NaN included). */
PM_INLINE float grainSigma(float slope, float intercept, float v) {
  const float s = slope * v + intercept;
  return (s > 0.002f) ? s : 0.002f;
}

/* One channel of the coupled grain: its own noise plus the other two channels' noise by their
 * pair weights, summed in this order. */
PM_INLINE float coupleGrain(float self, float a, float weightA, float b, float weightB) {
  return (weightA * a + self) + weightB * b;
}

/* The filtered grain added to the image by the grain amount. */
PM_INLINE float addGrain(float target, float noise, float amount) {
  return target + noise * amount;
}

/* The CUDA kernel fuses the grain curve's slope x v + intercept, and each coupling term onto the
 * sum before it: weightB x b fused onto (weightA x a fused onto self). */
PM_INLINE float grainSigmaCuda(float slope, float intercept, float v) {
  const float s = PM_FMA(slope, v, intercept);
  return (s > 0.002f) ? s : 0.002f;
}

PM_INLINE float coupleGrainCuda(float self, float a, float weightA, float b, float weightB) {
  return PM_FMA(weightB, b, PM_FMA(weightA, a, self));
}

/* The filtered grain added to the image on CUDA: noise x amount fused onto the target, for every
 * amount. The CPU adds the noise unscaled when the amount is exactly 1 and rounds the product
 * otherwise. */
PM_INLINE float addGrainCuda(float target, float noise, float amount) {
  return PM_FMA(noise, amount, target);
}

PM_NAMESPACE_END

#endif
