/* The one dialect the per-pixel headers are written in: a C subset that compiles as C++, as
 * CUDA and as OpenCL C. These macros hide the few places where the three languages spell a thing
 * differently; nothing here computes.
 *
 * Contraction is off in every language: an fma appears only where it is written (PM_FMA). C++
 * builds with -ffp-contract=off and CUDA with --fmad=false; OpenCL C says it here. */
#ifndef EMULSIA_KERNEL_LANGUAGE_H
#define EMULSIA_KERNEL_LANGUAGE_H

#if defined(__OPENCL_VERSION__)

#pragma OPENCL FP_CONTRACT OFF
typedef uint uint32_t;
typedef ulong uint64_t;
/* Program-scope helpers are static so that an unused one never becomes an external symbol. */
#define PM_INLINE static inline
#define PM_CONSTANT __constant
#define PM_TABLE __global const float*
#define PM_FLOAT_BITS(f) as_uint(f)
#define PM_BITS_FLOAT(u) as_float(u)
#define PM_FMA(a, b, c) fma(a, b, c)
#define PM_FLOOR(a) floor(a)
#define PM_SIN(a) sin(a)
#define PM_NAMESPACE_BEGIN
#define PM_NAMESPACE_END

#else /* C++ and CUDA */

/* CUDA C++: compiled by nvcc, or in the tests by the host compiler over an emulation of the
 * CUDA execution model, where the kernels must compute exactly as they do under nvcc. */
#if defined(__CUDACC__) || defined(EMULSIA_CUDA_EMULATION)
#define PM_CUDA
#endif

#if defined(PM_CUDA)
#include <math.h>
#include <stdint.h>
#include <string.h>
#include <vector_types.h>
#define PM_INLINE __host__ __device__ inline
#define PM_FMA(a, b, c) fmaf(a, b, c)
#define PM_FLOOR(a) floorf(a)
#define PM_SIN(a) sinf(a)
#else
#include <stdint.h>
#include <string.h>

#include <cmath>
#define PM_INLINE inline
#define PM_FMA(a, b, c) std::fma(a, b, c)
#define PM_FLOOR(a) std::floor(a)
#define PM_SIN(a) std::sin(a)
#endif

/* A namespace keeps the helpers, and the C++ float3 below, apart from every other name of the
 * library; CUDA's own float3 is a global type and stays the one the CUDA build uses. */
#define PM_NAMESPACE_BEGIN namespace pixelmath {
#define PM_NAMESPACE_END }
#define PM_CONSTANT constexpr
#define PM_TABLE const float*
#define PM_FLOAT_BITS(f) pixelmath::floatBits(f)
#define PM_BITS_FLOAT(u) pixelmath::bitsFloat(u)

PM_NAMESPACE_BEGIN
#if !defined(PM_CUDA)
struct float3 {
  float x, y, z;
};
#endif
PM_INLINE uint32_t floatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}
PM_INLINE float bitsFloat(uint32_t u) {
  float f;
  memcpy(&f, &u, 4);
  return f;
}
PM_NAMESPACE_END

#endif
#endif
