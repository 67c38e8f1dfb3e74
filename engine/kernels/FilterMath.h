/* One tap of the separable filter. The CPU passes round each product before adding
 * it to the sum; the GPU kernel imfilter fuses the two, so sums differ in the last bits. */
#ifndef EMULSIA_FILTER_MATH_H
#define EMULSIA_FILTER_MATH_H

#include "KernelLanguage.h"

PM_NAMESPACE_BEGIN

PM_INLINE float filterTapCpu(float sum, float sample, float tap) {
  return sum + tap * sample;
}

PM_INLINE float filterTapGpu(float sum, float sample, float tap) {
  return PM_FMA(sample, tap, sum);
}

PM_NAMESPACE_END

#endif
