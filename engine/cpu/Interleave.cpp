#include "Interleave.h"

// Highway compiles what follows once for each instruction set; foreach_target.h comes first.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "cpu/Interleave.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on
#include "cpu/LaneMath-inl.h"
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace cpu {
namespace HWY_NAMESPACE {

void SplitRgba(const float* HWY_RESTRICT rgba, float* HWY_RESTRICT r, float* HWY_RESTRICT g,
               float* HWY_RESTRICT b, uint32_t count) {
  const Df d;
  const size_t lanes = hn::Lanes(d);
  uint32_t x = 0;
  for (; x + lanes <= count; x += lanes) {
    Vf vr, vg, vb, va;
    hn::LoadInterleaved4(d, rgba + 4 * x, vr, vg, vb, va);
    hn::StoreU(vr, d, r + x);
    hn::StoreU(vg, d, g + x);
    hn::StoreU(vb, d, b + x);
  }
  for (; x < count; ++x) {
    r[x] = rgba[4 * x];
    g[x] = rgba[4 * x + 1];
    b[x] = rgba[4 * x + 2];
  }
}

void JoinRgba(const float* HWY_RESTRICT r, const float* HWY_RESTRICT g, const float* HWY_RESTRICT b,
              const float* HWY_RESTRICT alphaRgba, float* HWY_RESTRICT rgba, uint32_t count) {
  const Df d;
  const size_t lanes = hn::Lanes(d);
  uint32_t x = 0;
  for (; x + lanes <= count; x += lanes) {
    Vf ar, ag, ab, va;
    hn::LoadInterleaved4(d, alphaRgba + 4 * x, ar, ag, ab, va);
    hn::StoreInterleaved4(hn::LoadU(d, r + x), hn::LoadU(d, g + x), hn::LoadU(d, b + x), va, d, rgba + 4 * x);
  }
  for (; x < count; ++x) {
    rgba[4 * x] = r[x];
    rgba[4 * x + 1] = g[x];
    rgba[4 * x + 2] = b[x];
    rgba[4 * x + 3] = alphaRgba[4 * x + 3];
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace cpu
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cpu {

HWY_EXPORT(SplitRgba);
HWY_EXPORT(JoinRgba);

void splitRgba(const float* rgba, float* r, float* g, float* b, uint32_t count) {
  HWY_DYNAMIC_DISPATCH(SplitRgba)(rgba, r, g, b, count);
}

void joinRgba(const float* r, const float* g, const float* b, const float* alphaRgba, float* rgba,
              uint32_t count) {
  HWY_DYNAMIC_DISPATCH(JoinRgba)(r, g, b, alphaRgba, rgba, count);
}

}  // namespace cpu
#endif
