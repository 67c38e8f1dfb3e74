// Scoped flush-to-zero and denormals-are-zero for the calling thread's SSE arithmetic.
//
// The narrow Gaussians of the detail blur have taps far below the normal float range at their
// outer ends, and every product with such a tap takes the processor's microcoded slow path: the
// detail blur ran three times slower than the wider blurs for it. Such products are far below half
// a unit in the last place of any sum with a normal-sized term, so flushing them leaves every
// result of normal magnitude bit for bit as it was. The previous mode is restored on exit, so the
// host's worker threads get back exactly the state they lent us.
#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>

class FlushDenormals {
 public:
  FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero); }
  ~FlushDenormals() { _mm_setcsr(saved_); }
  FlushDenormals(const FlushDenormals&) = delete;
  FlushDenormals& operator=(const FlushDenormals&) = delete;

 private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  unsigned saved_;
};
#else
class FlushDenormals {};
#endif
