/*
 * Moves rows of pixels between interleaved RGBA and separate R, G and B planes. Whole vectors go
 * first and the leftover pixels one at a time, so nothing is read or written past count. The
 * lower-case functions at the end pick the build for the running processor at each call.
 */
#include "Interleave.h"

// What follows is compiled once for each instruction set (Highway's foreach_target).
// clang-format off
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must change if the file
// is moved or renamed.
#define HWY_TARGET_INCLUDE "cpu/Interleave.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on
#include "cpu/LaneMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace cpu::HWY_NAMESPACE {

void SplitRgba(const float* HWY_RESTRICT rgba, float* HWY_RESTRICT r, float* HWY_RESTRICT g,
               float* HWY_RESTRICT b, uint32_t count) {
  const Df d;
  // x counts pixels, hence 4 * x on the interleaved side. With 8 lanes and count 19, vectors start
  // at 0 and 8, and pixels 16 to 18 go singly.
  ForEachVectorThenPixel(
      count,
      [&](uint32_t x) {
        const Rgba v = LoadRgba(rgba + 4 * x);
        hn::StoreU(v.r, d, r + x);
        hn::StoreU(v.g, d, g + x);
        hn::StoreU(v.b, d, b + x);
      },
      [&](uint32_t x) {
        r[x] = rgba[4 * x];
        g[x] = rgba[4 * x + 1];
        b[x] = rgba[4 * x + 2];
      });
}

void JoinRgba(const float* HWY_RESTRICT r, const float* HWY_RESTRICT g, const float* HWY_RESTRICT b,
              const float* HWY_RESTRICT alphaRgba, float* HWY_RESTRICT rgba, uint32_t count) {
  const Df d;
  ForEachVectorThenPixel(
      count,
      [&](uint32_t x) {
        // Whole pixels are loaded, but only their alpha is kept.
        const Rgba alpha = LoadRgba(alphaRgba + 4 * x);
        StoreRgba({hn::LoadU(d, r + x), hn::LoadU(d, g + x), hn::LoadU(d, b + x), alpha.a}, rgba + 4 * x);
      },
      [&](uint32_t x) {
        const float pixel[4] = {r[x], g[x], b[x], alphaRgba[4 * x + 3]};
        std::copy(pixel, pixel + 4, rgba + 4 * x);
      });
}

}  // namespace cpu::HWY_NAMESPACE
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
