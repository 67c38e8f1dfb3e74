/* Grain noise: the same random numbers as every other back end, scaled by the
 * stock's grain curve at the driving value and coupled across the channels. */
#include "GrainMath.h"

/* val[0] couples R and G, val[1] G and B, val[2] R and B; 12 bytes, passed by value. */
typedef struct {
  float val[3];
} MeanIntraCorrelation;

static inline float scaledNoise(uint32_t x, uint32_t y, uint32_t frameIdx, uint32_t c, float v,
                                __global const float* domain, int domainSize, __global const float* slope,
                                __global const float* intercept) {
  const int i = findNearestNeighbourIndex(v, domain, domainSize);
  return generateRandomNumber(x, y, frameIdx, c) * grainSigma(slope[i], intercept[i], v);
}

__kernel void ProcessDrivingNoise(__global float* dst0, __global float* dst1, __global float* dst2,
                                  __global const float* src0, __global const float* src1,
                                  __global const float* src2, __global const float* domain,
                                  __global const float* slope0, __global const float* slope1,
                                  __global const float* slope2, __global const float* intercept0,
                                  __global const float* intercept1, __global const float* intercept2,
                                  int width, int height, int domainSize,
                                  MeanIntraCorrelation meanIntraCorrelation, uint frameIdx) {
  const int x = get_global_id(0);
  const int y = get_global_id(1);
  if (x >= width || y >= height) return;
  const int pixOffset = x + y * width;
  const uint32_t ux = (uint32_t)x;
  const uint32_t uy = (uint32_t)y;
  const float noiseIn1 = scaledNoise(ux, uy, frameIdx, 0u, src0[pixOffset], domain, domainSize, slope0, intercept0);
  const float noiseIn2 = scaledNoise(ux, uy, frameIdx, 1u, src1[pixOffset], domain, domainSize, slope1, intercept1);
  const float noiseIn3 = scaledNoise(ux, uy, frameIdx, 2u, src2[pixOffset], domain, domainSize, slope2, intercept2);
  const float m0 = meanIntraCorrelation.val[0];
  const float m1 = meanIntraCorrelation.val[1];
  const float m2 = meanIntraCorrelation.val[2];
  dst0[pixOffset] = coupleGrain(noiseIn1, noiseIn2, m0, noiseIn3, m2);
  dst1[pixOffset] = coupleGrain(noiseIn2, noiseIn1, m0, noiseIn3, m1);
  dst2[pixOffset] = coupleGrain(noiseIn3, noiseIn2, m1, noiseIn1, m2);
}
