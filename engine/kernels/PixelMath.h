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

/* ==== Grain noise, gate weave and print look ==== */

#if defined(__OPENCL_VERSION__)
typedef uint uint32_t;
#define PM_FLOAT_BITS(f) as_uint(f)
#define PM_BITS_FLOAT(u) as_float(u)
#define PM_FMA(a, b, c) fma(a, b, c)
#define PM_SIN(a) sin(a)
#define PM_LUT3D __global const float*
#define PM_LUT3D_ENTRY(lut, i) vload3((i), (lut))
#elif defined(__CUDACC__)
#include <stdint.h>
#include <string.h>
PM_INLINE uint32_t pmFloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}
PM_INLINE float pmBitsFloat(uint32_t u) {
  float f;
  memcpy(&f, &u, 4);
  return f;
}
#define PM_FLOAT_BITS(f) pmFloatBits(f)
#define PM_BITS_FLOAT(u) pmBitsFloat(u)
#define PM_FMA(a, b, c) fmaf(a, b, c)
#define PM_SIN(a) sinf(a)
#define PM_LUT3D const float3*
#define PM_LUT3D_ENTRY(lut, i) (lut)[i]
#else
#include <cstdint>
#include <cstring>

#include "PrintLookTable.h"
PM_INLINE uint32_t pmFloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
PM_INLINE float pmBitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
#define PM_FLOAT_BITS(f) pmFloatBits(f)
#define PM_BITS_FLOAT(u) pmBitsFloat(u)
#define PM_FMA(a, b, c) std::fma(a, b, c)
#define PM_SIN(a) std::sin(a)
#define PM_LUT3D const float3*
#define PM_LUT3D_ENTRY(lut, i) (lut)[i]
#endif

/* -- Grain noise: a pure function of buffer position, channel and frame. The float conversions
 * and the 0.5 offsets keep the seeds of the OpenGL noise this generator reproduces. -- */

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
    const int half = span >> 1;
    base = (domain[base + half] <= v) ? base + half : base;
    span -= half;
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

/* -- Gate weave -- */

#define kLanczosRadius 3
#define kLanczosPi 3.1415927f

/* Lanczos weight of radius 3 at distance d. */
PM_INLINE float lanczosWeight(float d) {
  if (d == 0.0f) return 1.0f;
  if (d < -3.0f || d > 3.0f) return 0.0f;
  const float a = d * kLanczosPi;
  return ((3.0f * PM_SIN(a)) * PM_SIN(a / 3.0f)) / (a * a);
}

/* -- Print look: tetrahedral interpolation in an N x N x N table, blue fastest -- */

/* Clamp to [0, 1] with a NaN read as 0. */
PM_INLINE float clampUnitNanZero(float v) {
  v = (v > 0.0f) ? v : 0.0f;
  return (v < 1.0f) ? v : 1.0f;
}

PM_INLINE int capIndex(int i, int n) {
  return (i < n - 1) ? i : n - 1;
}

/* Table entry of grid point (r, g, b), each index capped at the last grid plane. */
PM_INLINE int gridIndex(int r, int g, int b, int n) {
  return (capIndex(r, n) * n + capIndex(g, n)) * n + capIndex(b, n);
}

PM_INLINE float tetraBlend(float w0, float w1, float w2, float w3, float l0, float l1, float l2, float l3) {
  return PM_FMA(w0, l0, PM_FMA(w1, l1, PM_FMA(w2, l2, w3 * l3)));
}

/* The cube between neighbouring grid points splits into six tetrahedra around the grey diagonal;
 * the order of the three fractions picks one, whose four corners are weighted by the gaps between
 * the sorted fractions. Fractions and blend are fused multiply-adds on every back end. */
PM_INLINE float3 tetrahedralLookup(float3 in, PM_LUT3D lut, int n) {
  const float r = clampUnitNanZero(in.x);
  const float g = clampUnitNanZero(in.y);
  const float b = clampUnitNanZero(in.z);
  const float s = (float)(n - 1);
  const int cir = (int)(r * s);
  const int cig = (int)(g * s);
  const int cib = (int)(b * s);
  const float fr = PM_FMA(r, s, -(float)cir);
  const float fg = PM_FMA(g, s, -(float)cig);
  const float fb = PM_FMA(b, s, -(float)cib);

  const int crg = fr > fg;
  const int cgb = fg > fb;
  const int crb = fr > fb;
  const int cbr = fb > fr;
  const int cbg = fb > fg;
  const int i0 = crg && (cgb || crb);
  const int i1 = !crg && !cbg;
  const int i2 = 1 - (i0 || i1);
  const int i3 = crg || !(cbg || cbr);
  const int i4 = !crg || cgb;
  const int i5 = 1 - (i3 && i4);

  const float hi = (fr > fg) ? fr : fg;
  const float fmx = (hi > fb) ? hi : fb;
  const float lo = (fr < fg) ? fr : fg;
  const float fmn = (lo < fb) ? lo : fb;
  const float fmd = fr + fg + fb - fmx - fmn;
  const float w0 = 1.0f - fmx;
  const float w1 = fmx - fmd;
  const float w2 = fmd - fmn;
  const float w3 = fmn;

  const float3 l0 = PM_LUT3D_ENTRY(lut, gridIndex(cir, cig, cib, n));
  const float3 l1 = PM_LUT3D_ENTRY(lut, gridIndex(cir + i0, cig + i1, cib + i2, n));
  const float3 l2 = PM_LUT3D_ENTRY(lut, gridIndex(cir + i3, cig + i4, cib + i5, n));
  const float3 l3 = PM_LUT3D_ENTRY(lut, gridIndex(cir + 1, cig + 1, cib + 1, n));

  float3 out;
  out.x = tetraBlend(w0, w1, w2, w3, l0.x, l1.x, l2.x, l3.x);
  out.y = tetraBlend(w0, w1, w2, w3, l0.y, l1.y, l2.y, l3.y);
  out.z = tetraBlend(w0, w1, w2, w3, l0.z, l1.z, l2.z, l3.z);
  return out;
}

#endif
