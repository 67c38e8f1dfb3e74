// Lane-wise forms of the shared per-pixel functions that the compiler cannot vectorise on its own:
// table lookups (gathers), the print look's tetrahedral lookup and the grain segment search. Each
// is the header function of the same name evaluated in every lane with the same operations in the
// same order: comparisons written as selects (never min/max, whose NaN rules differ between
// targets), truncating conversions, and a fused multiply-add only where the header writes one.
//
// Included once per target from a file that uses Highway's foreach_target.
#if defined(EMULSIA_CPU_LANE_MATH_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef EMULSIA_CPU_LANE_MATH_INL_H_
#undef EMULSIA_CPU_LANE_MATH_INL_H_
#else
#define EMULSIA_CPU_LANE_MATH_INL_H_
#endif

#include <algorithm>
#include <cmath>

#include "LutLookup.h"
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace cpu::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;
using Df = hn::ScalableTag<float>;
using Di = hn::RebindToSigned<Df>;
using Du = hn::RebindToUnsigned<Df>;
using Vf = hn::Vec<Df>;
using Vi = hn::Vec<Di>;
using Vu = hn::Vec<Du>;

// A vector of RGBA pixels, de-interleaved.
struct Rgba {
  Vf r, g, b, a;
};

HWY_INLINE Rgba LoadRgba(const float* HWY_RESTRICT pixels) {
  Rgba v;
  hn::LoadInterleaved4(Df(), pixels, v.r, v.g, v.b, v.a);
  return v;
}

HWY_INLINE void StoreRgba(const Rgba& v, float* HWY_RESTRICT pixels) {
  hn::StoreInterleaved4(v.r, v.g, v.b, v.a, Df(), pixels);
}

// (a < b) ? a : b and (a > b) ? a : b, as the headers write them.
HWY_INLINE Vf SelectLess(Vf a, Vf b) {
  return hn::IfThenElse(hn::Lt(a, b), a, b);
}
HWY_INLINE Vf SelectGreater(Vf a, Vf b) {
  return hn::IfThenElse(hn::Gt(a, b), a, b);
}

// A fused multiply-add a x b + c, rounded once, in every lane. The baseline build has no such
// instruction and Highway's MulAdd would round twice there, so it asks the library's fma per lane.
HWY_INLINE Vf FusedMulAdd(Vf a, Vf b, Vf c) {
#if HWY_TARGET == HWY_SCALAR
  const Df d;
  return hn::Set(d, std::fma(hn::GetLane(a), hn::GetLane(b), hn::GetLane(c)));
#else
  return hn::MulAdd(a, b, c);
#endif
}

HWY_INLINE Vf ClampUpperFirst(Vf p, float upper) {
  const Df d;
  return SelectGreater(SelectLess(p, hn::Set(d, upper)), hn::Zero(d));
}

HWY_INLINE Vf LookupCodeIndexedCpu(const float* HWY_RESTRICT table, Vf v) {
  const Df d;
  const Di di;
  const Vf p = hn::Mul(v, hn::Set(d, pixelmath::kLUTCodeScale));
  return hn::GatherIndex(d, table, hn::ConvertTo(di, ClampUpperFirst(p, pixelmath::kLUTLogSamplePoints)));
}

HWY_INLINE Vf InterpolateAt(const float* HWY_RESTRICT table, Vf p) {
  const Df d;
  const Di di;
  const Vf f = hn::Sub(p, hn::Floor(p));
  const Vi i = hn::ConvertTo(di, p);
  const Vf next = hn::GatherIndex(d, table + 1, i);
  const Vf here = hn::GatherIndex(d, table, i);
  return hn::Add(hn::Mul(f, next), hn::Mul(hn::Sub(hn::Set(d, 1.0f), f), here));
}

HWY_INLINE Vf LookupLinRangeCpu(const float* HWY_RESTRICT table, Vf v) {
  const Df d;
  const Vf p =
      hn::Div(hn::Mul(v, hn::Set(d, pixelmath::kLUT18bSamplePoints)), hn::Set(d, pixelmath::kLUT_SCALE));
  return InterpolateAt(table, ClampUpperFirst(p, pixelmath::kLUT18bSamplePoints - 1.0f));
}

// Runs vector(x) for each whole vector of a row of count pixels from x = 0, then pixel(x) for
// the pixels left over.
template <class Vector, class Pixel>
HWY_INLINE void ForEachVectorThenPixel(uint32_t count, const Vector& vector, const Pixel& pixel) {
  const Df d;
  const auto lanes = static_cast<uint32_t>(hn::Lanes(d));
  uint32_t x = 0;
  for (; x + lanes <= count; x += lanes) vector(x);
  for (; x < count; ++x) pixel(x);
}

// out[i] = lookup(in[i]) for i < count (in and out may be the same row); the last partial vector
// goes through a copy, its unused lanes holding 0.
template <class Lookup>
HWY_INLINE void LookupRow(const float* in, float* out, size_t count, const Lookup& lookup) {
  const Df d;
  const size_t lanes = hn::Lanes(d);
  size_t x = 0;
  for (; x + lanes <= count; x += lanes) hn::StoreU(lookup(hn::LoadU(d, in + x)), d, out + x);
  if (x == count) return;
  HWY_ALIGN float tail[hn::MaxLanes(d)] = {};
  std::copy(in + x, in + count, tail);
  hn::Store(lookup(hn::Load(d, tail)), d, tail);
  std::copy(tail, tail + (count - x), out + x);
}

}  // namespace cpu::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
