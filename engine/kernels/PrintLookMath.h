/* The print look's 3D table lookup: tetrahedral interpolation in an N x N x N table of RGB
 * triples, entry (r, g, b) at ((r x N) + g) x N + b, blue fastest. The table reaches this code as
 * packed floats, three to an entry; CUDA reads them as its own float3. */
#ifndef EMULSIA_PRINT_LOOK_MATH_H
#define EMULSIA_PRINT_LOOK_MATH_H

#include "KernelLanguage.h"

#if defined(__OPENCL_VERSION__)
#define PM_LUT3D __global const float*
#define PM_LUT3D_ENTRY(lut, i) vload3((i), (lut))
#elif defined(PM_CUDA)
#define PM_LUT3D const float3*
#define PM_LUT3D_ENTRY(lut, i) (lut)[i]
#else
#define PM_LUT3D const float*
#define PM_LUT3D_ENTRY(lut, i) pixelmath::loadTriple((lut), (i))
#endif

PM_NAMESPACE_BEGIN

#if !defined(__OPENCL_VERSION__) && !defined(PM_CUDA)
PM_INLINE float3 loadTriple(const float* lut, int i) {
  const float3 entry = {lut[3 * i], lut[3 * i + 1], lut[3 * i + 2]};
  return entry;
}
#endif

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

PM_NAMESPACE_END

#endif
