/*
 * Grades rows of interleaved RGBA pixels in place on the CPU. Each worker first puts its band
 * through the input table, then looks every pixel up in the 3D table, blends the result with the
 * pixel and applies the output table. The row functions are built per instruction set and chosen
 * at run time; they work on whole vectors and finish a row with scalar code that follows the same
 * rules. The stage keeps its own copy of the 3D table, while the image and 1D tables stay with the
 * caller.
 */
#include "Process3DLUT.h"

#include "DetailMath.h"
#include "LutLookup.h"
#include "PrintLookMath.h"
#include "StageRows.h"

// What follows is compiled once for each instruction set (Highway's foreach_target).
// clang-format off
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this file again under this name, so renaming the file means changing
// the string too.
#define HWY_TARGET_INCLUDE "Process3DLUT.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on
#include "cpu/LaneMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace cpu::HWY_NAMESPACE {

// The lower bound is applied first so that a NaN ends as 0 and cannot turn into an arbitrary table
// index.
HWY_INLINE Vf ClampUnitNanZero(Vf v) {
  const Df d;
  return SelectLess(SelectGreater(v, hn::Zero(d)), hn::Set(d, 1.0f));
}

// An input of 1.0 lands on the last node, 32 for n = 33, and its upper neighbour 33 would lie
// outside the table; the cap brings it back to 32. Only the top is capped, since clamped inputs
// give no negative index.
HWY_INLINE Vi CapIndex(Vi i, int n) {
  const Di di;
  const Vi last = hn::Set(di, n - 1);
  return hn::IfThenElse(hn::Lt(i, last), i, last);
}

// Where a table entry's three floats start: 3 x its grid index.
HWY_INLINE Vi EntryOf(Vi r, Vi g, Vi b, int n) {
  // For n = 33, node (1, 2, 3) has grid index (1 x 33 + 2) x 33 + 3 = 1158, so its floats start at
  // 3474.
  const Di di;
  const Vi size = hn::Set(di, n);
  const Vi grid =
      hn::Add(hn::Mul(hn::Add(hn::Mul(CapIndex(r, n), size), CapIndex(g, n)), size), CapIndex(b, n));
  return hn::Mul(grid, hn::Set(di, 3));
}

// Steps to the next node in the lanes where the mask is set. The mask comes from float comparisons
// and has to be rebound before it can select integer lanes.
HWY_INLINE Vi Plus(Vi i, hn::Mask<Df> offset) {
  const Di di;
  return hn::Add(i, hn::IfThenElseZero(hn::RebindMask(di, offset), hn::Set(di, 1)));
}

// The sum is built from the w3 term outward; another order would round differently in the last
// bits.
HWY_INLINE Vf TetraBlend(Vf w0, Vf w1, Vf w2, Vf w3, Vf l0, Vf l1, Vf l2, Vf l3) {
  return FusedMulAdd(w0, l0, FusedMulAdd(w1, l1, FusedMulAdd(w2, l2, hn::Mul(w3, l3))));
}

// pixelmath::tetrahedralLookup in every lane, step by step.
HWY_INLINE Rgba TetrahedralLookup(const Rgba& in, const float* HWY_RESTRICT lut, int n) {
  const Df d;
  const Di di;
  const Vf r = ClampUnitNanZero(in.r);
  const Vf g = ClampUnitNanZero(in.g);
  const Vf b = ClampUnitNanZero(in.b);
  const Vf s = hn::Set(d, static_cast<float>(n - 1));
  // Conversion truncates, which equals rounding down for these non-negative values: 0.3 on a
  // 33-node axis is 9.6, so cell 9 and fraction 0.6.
  const Vi cir = hn::ConvertTo(di, hn::Mul(r, s));
  const Vi cig = hn::ConvertTo(di, hn::Mul(g, s));
  const Vi cib = hn::ConvertTo(di, hn::Mul(b, s));
  const Vf fr = FusedMulAdd(r, s, hn::Neg(hn::ConvertTo(d, cir)));
  const Vf fg = FusedMulAdd(g, s, hn::Neg(hn::ConvertTo(d, cig)));
  const Vf fb = FusedMulAdd(b, s, hn::Neg(hn::ConvertTo(d, cib)));

  const auto crg = hn::Gt(fr, fg);
  const auto cgb = hn::Gt(fg, fb);
  const auto crb = hn::Gt(fr, fb);
  const auto cbr = hn::Gt(fb, fr);
  const auto cbg = hn::Gt(fb, fg);
  // i0 to i2 mark the axis with the largest fraction, the first step away from the cell's lower
  // corner. i3 to i5 mark the two axes stepped at the next corner. Ties still set exactly one mask
  // of the first group and two of the second. Fractions 0.6, 0.2, 0.4 for r, g, b visit (0,0,0),
  // (1,0,0), (1,0,1) and (1,1,1).
  const auto i0 = hn::And(crg, hn::Or(cgb, crb));
  const auto i1 = hn::AndNot(crg, hn::Not(cbg));
  const auto i2 = hn::Not(hn::Or(i0, i1));
  const auto i3 = hn::Or(crg, hn::Not(hn::Or(cbg, cbr)));
  const auto i4 = hn::Or(hn::Not(crg), cgb);
  const auto i5 = hn::Not(hn::And(i3, i4));

  const Vf fmx = SelectGreater(SelectGreater(fr, fg), fb);
  const Vf fmn = SelectLess(SelectLess(fr, fg), fb);
  const Vf fmd = hn::Sub(hn::Sub(hn::Add(hn::Add(fr, fg), fb), fmx), fmn);
  // The weights are the gaps between the sorted fractions and sum to 1: 0.6, 0.4, 0.2 give 0.4,
  // 0.2, 0.2, 0.2. At input 1.0 the fraction is 0, so the capped neighbour adds nothing wrong.
  const Vf w0 = hn::Sub(hn::Set(d, 1.0f), fmx);
  const Vf w1 = hn::Sub(fmx, fmd);
  const Vf w2 = hn::Sub(fmd, fmn);
  const Vf w3 = fmn;

  const Vi one = hn::Set(di, 1);
  const Vi e0 = EntryOf(cir, cig, cib, n);
  const Vi e1 = EntryOf(Plus(cir, i0), Plus(cig, i1), Plus(cib, i2), n);
  const Vi e2 = EntryOf(Plus(cir, i3), Plus(cig, i4), Plus(cib, i5), n);
  const Vi e3 = EntryOf(hn::Add(cir, one), hn::Add(cig, one), hn::Add(cib, one), n);
  // Starting from the input carries alpha through, as the loop replaces only the colour channels.
  Rgba out = in;
  Vf* channels[3] = {&out.r, &out.g, &out.b};
  for (int c = 0; c < 3; ++c)
    *channels[c] =
        TetraBlend(w0, w1, w2, w3, hn::GatherIndex(d, lut + c, e0), hn::GatherIndex(d, lut + c, e1),
                   hn::GatherIndex(d, lut + c, e2), hn::GatherIndex(d, lut + c, e3));
  return out;
}

// The input table on R, G and B of count RGBA pixels; alpha is stored back as it was.
void InputTableRow(float* HWY_RESTRICT pixels, uint32_t count, const float* HWY_RESTRICT table) {
  ForEachVectorThenPixel(
      count,
      [&](uint32_t x) {
        const Rgba p = LoadRgba(pixels + 4 * x);
        StoreRgba({LookupCodeIndexedCpu(table, p.r), LookupCodeIndexedCpu(table, p.g),
                   LookupCodeIndexedCpu(table, p.b), p.a},
                  pixels + 4 * x);
      },
      [&](uint32_t x) {
        for (int c = 0; c < 3; ++c)
          pixels[4 * x + c] = pixelmath::lookupCodeIndexedCpu(table, pixels[4 * x + c]);
      });
}

// The output table's rule on one value.
HWY_INLINE float OutputOf(const PrintLookGrade& grade, float v) {
  // This overload serves the pixels left after the last full vector; it must choose the same rule
  // as the vector one, or the end of a row would look different.
  if (grade.output == PrintLookOutput::LinRange) return pixelmath::lookupLinRangeCpu(grade.outputTable, v);
  if (grade.output == PrintLookOutput::CodeIndexed)
    return pixelmath::lookupCodeIndexedCpu(grade.outputTable, v);
  return v;
}

HWY_INLINE Vf OutputOf(const PrintLookGrade& grade, Vf v) {
  if (grade.output == PrintLookOutput::LinRange) return LookupLinRangeCpu(grade.outputTable, v);
  if (grade.output == PrintLookOutput::CodeIndexed) return LookupCodeIndexedCpu(grade.outputTable, v);
  return v;
}

// The look of count RGBA pixels blended into them by the amount, then the output table (none,
// lin-range or code-indexed); alpha is stored back as it was.
void GradeRow(float* HWY_RESTRICT pixels, uint32_t count, const PrintLookGrade& grade) {
  const Df d;
  const Vf keep = hn::Set(d, grade.keep);
  const Vf amount = hn::Set(d, grade.amount);
  ForEachVectorThenPixel(
      count,
      [&](uint32_t x) {
        const Rgba p = LoadRgba(pixels + 4 * x);
        const Rgba look = TetrahedralLookup(p, grade.lut, grade.lutSize);
        // With an amount of 0.25, a value of 0.4 and a look of 0.8 blend to 0.75 x 0.4 + 0.25 x
        // 0.8 = 0.5 before the output table.
        const auto graded = [&](Vf self, Vf looked) {
          return OutputOf(grade, hn::Add(hn::Mul(keep, self), hn::Mul(amount, looked)));
        };
        StoreRgba({graded(p.r, look.r), graded(p.g, look.g), graded(p.b, look.b), p.a}, pixels + 4 * x);
      },
      [&](uint32_t x) {
        float* p = pixels + 4 * x;
        // The look needs all three input channels, so it is complete before p[0] is overwritten.
        const pixelmath::float3 look =
            pixelmath::tetrahedralLookup({p[0], p[1], p[2]}, grade.lut, grade.lutSize);
        p[0] = OutputOf(grade, pixelmath::blendMix(p[0], look.x, grade.keep, grade.amount));
        p[1] = OutputOf(grade, pixelmath::blendMix(p[1], look.y, grade.keep, grade.amount));
        p[2] = OutputOf(grade, pixelmath::blendMix(p[2], look.z, grade.keep, grade.amount));
      });
}

}  // namespace cpu::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace cpu {
// Exports stay inside HWY_ONCE because the dispatch tables may be defined only once, whereas the
// code above is compiled repeatedly.
HWY_EXPORT(InputTableRow);
HWY_EXPORT(GradeRow);
}  // namespace cpu

namespace {

// A 33-node table has 33 x 33 x 33 x 3 = 107,811 floats; a size of zero or less copies nothing.
size_t tableFloats(int lutSize) {
  const size_t n = static_cast<size_t>(lutSize > 0 ? lutSize : 0);
  return n * n * n * 3;
}

// The choice among no output table, lin-range and code-indexed, from the table's flags.
PrintLookOutput outputOf(const Lut1D& table) {
  // Bypass is tested first, so it wins over the lin-range flag.
  if (table.bypass) return PrintLookOutput::None;
  return table.isLinRange ? PrintLookOutput::LinRange : PrintLookOutput::CodeIndexed;
}

}  // namespace

Process3DLUT::Process3DLUT(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect),
      values_(values),
      lut3d_(values.lut3d, values.lut3d + tableFloats(values.lutSize)) {}

Process3DLUT::~Process3DLUT() = default;

template <typename Fn>
void Process3DLUT::forEachImageRow(const OfxRectI& window, Fn&& fn) const {
  const int count = window.x2 - window.x1;
  // A negative count would become a huge number in the unsigned conversion below.
  if (count <= 0) return;
  forEachRowUntilAbort(*this, window.y1, window.y2, [&](int y) {
    // The host keeps the render window inside the image; a row it cannot address is skipped.
    auto* pixels = static_cast<float*>(values_.dstImage->getPixelAddress(window.x1, y));
    if (pixels) fn(pixels, static_cast<uint32_t>(count));
  });
}

// The input table is code-indexed whatever its own flag says.
void Process3DLUT::multiThreadProcessImages(OfxRectI window) {
  const Lut1D& input = *values_.lut1din;
  const Lut1D& output = *values_.lut1d;
  // This pass covers the whole band before grading starts, because the 3D table must see converted
  // values.
  if (!input.bypass)
    forEachImageRow(window, [&input](float* pixels, uint32_t count) {
      HWY_DYNAMIC_DISPATCH(cpu::InputTableRow)(pixels, count, input.table.data());
    });
  // A bypass output table may have no data; outputOf then yields None, and the pointer is never
  // read.
  const PrintLookGrade grade{lut3d_.data(), values_.lutSize,  1.0f - values_.mix,
                             values_.mix,   outputOf(output), output.table.data()};
  forEachImageRow(window, [&grade](float* pixels, uint32_t count) {
    HWY_DYNAMIC_DISPATCH(cpu::GradeRow)(pixels, count, grade);
  });
}

#endif  // HWY_ONCE
