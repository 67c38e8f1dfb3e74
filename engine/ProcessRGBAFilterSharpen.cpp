#include "ProcessRGBAFilterSharpen.h"

#include "DetailMath.h"
#include "LutLookup.h"
#include "ProcessRGBAFilter.h"

ProcessRGBAFilterSharpen::ProcessRGBAFilterSharpen(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect), values_(values), kernels_(values.kernels) {}

ProcessRGBAFilterSharpen::~ProcessRGBAFilterSharpen() = default;

void ProcessRGBAFilterSharpen::preProcess() {
  if (!cpuPathSelected()) return;
  if (!values_.inputLut->bypass) {
    forEachBand([this](const OfxRectI& band) { convertInputShare(band); });
    values_.input.extendEdges();
  }
  values_.temp.fillBorderColumns(values_.input);
}

// The conversion covers the whole image, not only the render window: the window's bands merely
// share its rows out among the workers, in proportion.
void ProcessRGBAFilterSharpen::convertInputShare(const OfxRectI& band) const {
  const PlanarPixel& input = values_.input;
  const int64_t windowRows = _renderWindow.y2 - _renderWindow.y1;
  const int64_t imageRows = input.imageHeight();
  const OfxRectI rows{0, static_cast<int>((band.y1 - _renderWindow.y1) * imageRows / windowRows),
                      input.imageWidth(),
                      static_cast<int>((band.y2 - _renderWindow.y1) * imageRows / windowRows)};
  const float* table = values_.inputLut->table.data();
  if (!values_.inputLut->isLinRange) {
    input.applyLut(rows, table);
    return;
  }
  forEachRectRow(input, rows, [&](int c, uint32_t start, uint32_t count) {
    float* row = input.cpuPlane(c) + start;
    for (uint32_t x = 0; x < count; ++x) row[x] = pixelmath::lookupLinRangeCpu(table, row[x]);
  });
}

void ProcessRGBAFilterSharpen::multiThreadProcessImages(OfxRectI window) {
  const OfxRectI band = bufferRect(window, values_.srcBounds);
  if (values_.mix != 0.0f) {
    filterBand(values_.output, values_.temp, values_.input, band, kernels_.view());
    unsharpBand(band);
  }
  blendFilteredBand(values_.output, values_.input, band, values_.mix);
  values_.output.applyLut(band, values_.decodeLogLUT);
}

void ProcessRGBAFilterSharpen::postProcess() {
  if (cpuPathSelected()) values_.output.extendEdges();
}

void ProcessRGBAFilterSharpen::unsharpBand(const OfxRectI& band) const {
  forEachRectRow(values_.output, band, [&](int c, uint32_t start, uint32_t count) {
    float* blurred = values_.output.cpuPlane(c) + start;
    const float* in = values_.input.cpuPlane(c) + start;
    const float scalar = values_.detailSharpScalar[c];
    for (uint32_t x = 0; x < count; ++x) blurred[x] = pixelmath::unsharp(in[x], blurred[x], scalar);
  });
}
