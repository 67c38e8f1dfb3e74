// The colour conversion tables every effect instance computes once, when it is created.
#pragma once

#include "Lut1D.h"
#include "LutLookup.h"

using pixelmath::kCodeIndexedEntries;  // code values 0 .. 68811 / 65535
using pixelmath::kLinRangeEntries;     // linear values 0 .. 469

// Kessa4 code value to scene linear, code-indexed.
void fillDecodeLogLUT(float* table);
// Scene linear to Kessa4 code value, lin-range.
void fillEncodeLogLUT(float* table);
// The four tables between Kessa3, Kessa4 and linear, filled in this order.
void buildConversionLuts(Lut1D& kessa3ToKessa4, Lut1D& kessa4ToKessa3, Lut1D& linToKessa4,
                         Lut1D& kessa3ToLin);
