/*
 * Samples the log curves into lookup tables. An entry's index is first turned into an input value,
 * either a code value or a linear value, and the curve is evaluated there. The same two index
 * mappings serve the raw-pointer fills and the Lut1D tables, so both kinds agree entry for entry.
 */
#include "ConversionTables.h"

#include "ColorCurves.h"

namespace {

using pixelmath::kLUT18bSamplePoints;
using pixelmath::kLUT_SCALE;
using pixelmath::kLUTCodeScale;

float codeValueOf(size_t k) {
  return static_cast<float>(k) / kLUTCodeScale;
}
float linearValueOf(size_t k) {
  return (static_cast<float>(k) * kLUT_SCALE) / kLUT18bSamplePoints;
}

template <typename Curve>
void fillCodeIndexed(float* table, Curve curve) {
  // The caller's buffer must have room for kCodeIndexedEntries floats; its size can't be checked
  // here.
  for (size_t k = 0; k < size_t{kCodeIndexedEntries}; ++k) table[k] = curve(codeValueOf(k));
}

template <typename Curve>
void buildTable(Lut1D& lut, bool isLinRange, Curve curve) {
  // isLinRange sets both the length and the index mapping, and is stored in the table so a reader
  // can tell which axis it has.
  lut.table.resize(static_cast<size_t>(isLinRange ? kLinRangeEntries : kCodeIndexedEntries));
  lut.isLinRange = isLinRange;
  lut.bypass = false;
  for (size_t k = 0; k < lut.table.size(); ++k)
    lut.table[k] = curve(isLinRange ? linearValueOf(k) : codeValueOf(k));
}

// Fixes the exposure index, leaving a one-argument curve that the table builders can take.
float encodeKessa4(float x) {
  return kessa4Encode(x, kExposureIndex);
}
float decodeKessa4(float v) {
  return kessa4Decode(v, kExposureIndex);
}

}  // namespace

void fillDecodeLogLUT(float* table) {
  fillCodeIndexed(table, decodeKessa4);
}

void fillEncodeLogLUT(float* table) {
  for (size_t k = 0; k < size_t{kLinRangeEntries}; ++k) table[k] = encodeKessa4(linearValueOf(k));
}

void buildConversionLuts(Lut1D& kessa3ToKessa4, Lut1D& kessa4ToKessa3, Lut1D& linToKessa4,
                         Lut1D& kessa3ToLin) {
  // The two log encodings are converted by way of scene linear: decode with one curve, encode with
  // the other.
  buildTable(kessa3ToKessa4, false, [](float v) { return encodeKessa4(kessa3Decode(v)); });
  buildTable(kessa4ToKessa3, false, [](float v) { return kessa3Encode(decodeKessa4(v)); });
  buildTable(linToKessa4, true, encodeKessa4);
  buildTable(kessa3ToLin, false, kessa3Decode);
}
