// The colour conversion tables every effect instance computes once, when it is created.
#pragma once

#include <cstddef>

#include "Lut1D.h"

constexpr size_t kCodeIndexedEntries = 68812;  // code values 0 .. 68811 / 65535
constexpr size_t kLinRangeEntries = 262144;    // linear values 0 .. 469
constexpr float kExposureIndex = 800.0f;

// Kessa4 code value to scene linear, code-indexed.
void fillDecodeLogLUT(float* table);
// Scene linear to Kessa4 code value, lin-range.
void fillEncodeLogLUT(float* table);
// The four tables between Kessa3, Kessa4 and linear, filled in this order.
void buildConversionLuts(Lut1D& kessa3ToKessa4, Lut1D& kessa4ToKessa3, Lut1D& linToKessa4,
                         Lut1D& kessa3ToLin);
