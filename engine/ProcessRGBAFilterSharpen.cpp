/*
 * Turns the input into code values in place, then has each band blur, sharpen, blend and decode
 * its rows in one go. The bands read each other's input rows, so conversion and border fills must
 * finish before the first band starts. The output's border is extended after the last one.
 */
#include "ProcessRGBAFilterSharpen.h"

#include "BorderShares.h"
#include "DetailMath.h"
#include "cpu/RowLookups.h"

ProcessRGBAFilterSharpen::ProcessRGBAFilterSharpen(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect), values_(values), kernels_(values.kernels) {}

ProcessRGBAFilterSharpen::~ProcessRGBAFilterSharpen() = default;

void ProcessRGBAFilterSharpen::preProcess() {
  if (!cpuPathSelected()) return;
  const PlanarPixel& input = values_.input;
  // Converting in place changes the edge pixels, so the border is rebuilt from them. With bypass
  // set the samples stay as they are, and so does the border already there.
  if (!values_.inputLut->bypass) {
    forEachRowShare(input.imageHeight(), [this](int first, int end) { convertInputRows(first, end); });
    extendEdgesOnWorkers(*this, input);
  }
  // Must follow the conversion, because temp's border columns are derived from input's edge
  // pixels.
  fillBorderColumnsOnWorkers(*this, values_.temp, input);
}

// The conversion covers the whole image, not only the render window: the window's bands merely
// share its rows out among the workers.
void ProcessRGBAFilterSharpen::convertInputRows(int first, int end) const {
  const PlanarPixel& input = values_.input;
  const OfxRectI rows{0, first, input.imageWidth(), end};
  const float* table = values_.inputLut->table.data();
  if (!values_.inputLut->isLinRange) {
    input.applyLut(rows, table);
    return;
  }
  forEachRectRow(input, rows, [&](int c, uint32_t start, uint32_t count) {
    float* row = input.cpuPlane(c) + start;
    cpu::lookupLinRangeRow(row, row, count, table);
  });
}

void ProcessRGBAFilterSharpen::multiThreadProcessImages(OfxRectI window) {
  const OfxRectI band = bufferRect(window, values_.srcBounds);
  // finishRow is not reached on this path, so the decoding has to happen here.
  if (values_.mix == 0.0f) {
    // Without filtering the output is the input, decoded.
    forEachRectRow(values_.output, band, [this](int c, uint32_t start, uint32_t count) {
      cpu::lookupCodeIndexedRow(values_.input.cpuPlane(c) + start, values_.output.cpuPlane(c) + start, count,
                                values_.decodeLogLUT);
    });
    return;
  }
  filterBandThen(values_.output, values_.temp, values_.input, band, kernels_.view(),
                 [this](int c, uint32_t start, uint32_t count) { finishRow(c, start, count); });
}

void ProcessRGBAFilterSharpen::postProcess() {
  if (cpuPathSelected()) extendEdgesOnWorkers(*this, values_.output);
}

// The unsharp mask of the input and its blur, blended by the amount unless it is 1, decoded.
void ProcessRGBAFilterSharpen::finishRow(int c, uint32_t start, uint32_t count) const {
  float* out = values_.output.cpuPlane(c) + start;
  const float* in = values_.input.cpuPlane(c) + start;
  const float scalar = values_.detailSharpScalar[c];
  // On entry out holds the blur; it is overwritten with the sharpened value, while in stays intact
  // for the blend below.
  for (uint32_t x = 0; x < count; ++x) out[x] = pixelmath::unsharp(in[x], out[x], scalar);
  if (values_.mix != 1.0f) mixRow(out, in, count, values_.mix);
  // Decoding comes last because the unsharp mask and the blend both work on code values.
  cpu::lookupCodeIndexedRow(out, out, count, values_.decodeLogLUT);
}
