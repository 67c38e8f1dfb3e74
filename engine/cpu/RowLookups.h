// The two 1D table rules over a row of floats, vectorised for the processor at hand: what the
// stages do to whole rows of planes.
#pragma once

#include <cstdint>

namespace cpu {

// out[i] = the code-indexed entry of table for in[i] (pixelmath::lookupCodeIndexedCpu); in and out
// may be the same row.
void lookupCodeIndexedRow(const float* in, float* out, uint32_t count, const float* table);
// out[i] = the lin-range interpolation of table at in[i] (pixelmath::lookupLinRangeCpu).
void lookupLinRangeRow(const float* in, float* out, uint32_t count, const float* table);

}  // namespace cpu
