/* The two rules by which a 1D conversion table is read, and the geometry of those tables.
 *
 * Code-indexed: the entry at the truncated position v x 65535, no interpolation.
 * Lin-range: position v x 262143 / 469, interpolated linearly with the next entry.
 *
 * The back ends clamp the position in opposite orders, which only matters for NaN: the CPU
 * applies the upper bound first (a NaN reads the last entry), the kernels the lower bound first
 * (a NaN reads entry 0). Both forms stand here side by side. */
#ifndef EMULSIA_LUT_LOOKUP_H
#define EMULSIA_LUT_LOOKUP_H

#include "KernelLanguage.h"

PM_NAMESPACE_BEGIN

PM_CONSTANT float kLUT18bSamplePoints = 262143.0f; /* lin-range positions per kLUT_SCALE */
PM_CONSTANT float kLUTLogSamplePoints = 68811.0f;  /* highest code-indexed position */
PM_CONSTANT float kLUT_SCALE = 469.0f;             /* linear value at the last lin-range position */
PM_CONSTANT float kLUTCodeScale = 65535.0f;        /* code value 1.0 sits at this position */
/* Entries of the two kinds of table: every position up to the highest, and for lin-range the
 * entry after the last position, which its interpolation reads. */
PM_CONSTANT int kCodeIndexedEntries = 68812;
PM_CONSTANT int kLinRangeEntries = 262144;

/* CPU clamp: upper bound first. Written with comparisons, which every language evaluates alike
 * for NaN, rather than with min/max functions. */
PM_INLINE float clampUpperFirst(float p, float upper) {
  p = (p < upper) ? p : upper;
  return (p > 0.0f) ? p : 0.0f;
}

/* Kernel clamp: lower bound first, as OpenCL's clamp() and CUDA's fminf(fmaxf()) order it. */
PM_INLINE float clampLowerFirst(float p, float upper) {
  p = (p > 0.0f) ? p : 0.0f;
  return (p < upper) ? p : upper;
}

PM_INLINE float codeIndexedPosition(float v) {
  return v * kLUTCodeScale;
}

/* Multiplication, then a true division by 469. */
PM_INLINE float linRangePosition(float v) {
  return (v * kLUT18bSamplePoints) / kLUT_SCALE;
}

/* Linear interpolation at a clamped lin-range position: f x next + (1 - f) x this. */
PM_INLINE float interpolateAt(PM_TABLE table, float p) {
  const float f = p - PM_FLOOR(p);
  const int i = (int)p;
  return f * table[i + 1] + (1.0f - f) * table[i];
}

/* The legal input of an I/O space runs from 0 to this top, where its first table ends: code value
 * 68811 / 65535 for the log spaces (code-indexed), linear 469 for the linear ones (lin-range). */
PM_INLINE float ioInputTop(int linearSpace) {
  return linearSpace ? kLUT_SCALE : kLUTLogSamplePoints / kLUTCodeScale;
}

PM_CONSTANT uint32_t kFloatSignBit = 0x80000000u;
PM_CONSTANT uint32_t kFloatExponentBits = 0x7F800000u;
PM_CONSTANT uint32_t kFloatMantissaBits = 0x007FFFFFu;

/* An input pixel value made finite before any filter sees it, so that a bad pixel weighs no more
 * than a legal one: NaN becomes 0, an infinity the nearest end of 0 .. top. Every finite value
 * passes bit for bit. Decided on the bits, which no compiler option can make read otherwise. */
PM_INLINE float finiteInput(float v, float top) {
  const uint32_t bits = PM_FLOAT_BITS(v);
  if ((bits & kFloatExponentBits) != kFloatExponentBits) return v;
  if ((bits & kFloatMantissaBits) != 0u) return 0.0f;
  return (bits & kFloatSignBit) != 0u ? 0.0f : top;
}

PM_INLINE float lookupCodeIndexedCpu(PM_TABLE table, float v) {
  return table[(int)clampUpperFirst(codeIndexedPosition(v), kLUTLogSamplePoints)];
}

PM_INLINE float lookupLinRangeCpu(PM_TABLE table, float v) {
  return interpolateAt(table, clampUpperFirst(linRangePosition(v), kLUT18bSamplePoints - 1.0f));
}

PM_INLINE float lookupCodeIndexedGpu(PM_TABLE table, float v) {
  return table[(int)clampLowerFirst(codeIndexedPosition(v), kLUTLogSamplePoints)];
}

PM_INLINE float lookupLinRangeGpu(PM_TABLE table, float v) {
  return interpolateAt(table, clampLowerFirst(linRangePosition(v), kLUT18bSamplePoints - 1.0f));
}

/* The halation gain kernel's encode: its position is multiplied by the float nearest
 * 1 / 469 where every other lin-range lookup divides by 469, and the lower bound is applied first.
 * Positions can differ from linRangePosition in the last bit, and so the encoded values. */
PM_CONSTANT float kLUTScaleReciprocal = 1.0f / kLUT_SCALE;

PM_INLINE float linRangePositionByReciprocal(float v) {
  return (v * kLUT18bSamplePoints) * kLUTScaleReciprocal;
}

PM_INLINE float lookupLinRangeReciprocalGpu(PM_TABLE table, float v) {
  return interpolateAt(table, clampLowerFirst(linRangePositionByReciprocal(v), kLUT18bSamplePoints - 1.0f));
}

/* The CUDA kernels that fuse their interpolation (ApplyInvLUT, ProcessRGBAGain) weigh this entry
 * by 1 - f in one fused multiply-add onto f x next; the other back ends round both products. */
PM_INLINE float interpolateAtCuda(PM_TABLE table, float p) {
  const float f = p - PM_FLOOR(p);
  const int i = (int)p;
  return PM_FMA(table[i], 1.0f - f, f * table[i + 1]);
}

PM_INLINE float lookupLinRangeCuda(PM_TABLE table, float v) {
  return interpolateAtCuda(table, clampLowerFirst(linRangePosition(v), kLUT18bSamplePoints - 1.0f));
}

/* The CUDA halation gain kernel: the reciprocal position of lookupLinRangeReciprocalGpu, with the
 * fused interpolation. */
PM_INLINE float lookupLinRangeByReciprocalCuda(PM_TABLE table, float v) {
  return interpolateAtCuda(table,
                           clampLowerFirst(linRangePositionByReciprocal(v), kLUT18bSamplePoints - 1.0f));
}

PM_NAMESPACE_END

#endif
