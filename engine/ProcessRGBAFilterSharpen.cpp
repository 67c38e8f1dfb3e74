#include "ProcessRGBAFilterSharpen.h"

#include "PixelMath.h"
#include "ProcessRGBAFilter.h"

ProcessRGBAFilterSharpen::ProcessRGBAFilterSharpen(OFX::ImageEffect& effect, const ChannelKernels& kernels,
                                                   const std::vector<float>& detailSharpScalar,
                                                   uint16_t kernelLen, const PlanarPixel& input,
                                                   const PlanarPixel& output, const PlanarPixel& temp,
                                                   const OfxRectI* srcBounds, const float* decodeLogLUT,
                                                   const Lut1D* inputLut)
    : OFX::ImageProcessor(effect),
      kernels(kernels),
      detailSharpScalar(detailSharpScalar),
      kernelLen(kernelLen),
      decodeLogLUT(decodeLogLUT),
      inputLut(inputLut),
      input(input),
      output(output),
      temp(temp),
      srcBounds(*srcBounds) {}

ProcessRGBAFilterSharpen::~ProcessRGBAFilterSharpen() = default;

void ProcessRGBAFilterSharpen::preProcess() {
  if (!cpuPathSelected() || inputLut->bypass) return;
  forEachBand([this](const OfxRectI& band) { convertInputShare(band); });
  // The borders the render filled hold the old encoding.
  input.extendEdges();
  temp.fillBorderColumns(input);
}

// The conversion covers the whole image, not only the render window: the window's bands merely
// share its rows out among the workers, in proportion.
void ProcessRGBAFilterSharpen::convertInputShare(const OfxRectI& band) {
  const int64_t windowRows = _renderWindow.y2 - _renderWindow.y1;
  const int64_t imageRows = input.imageHeight();
  const OfxRectI rows{0, static_cast<int>((band.y1 - _renderWindow.y1) * imageRows / windowRows),
                      input.imageWidth(),
                      static_cast<int>((band.y2 - _renderWindow.y1) * imageRows / windowRows)};
  if (!inputLut->isLinRange) {
    input.applyLut(rows, inputLut->table.data());
    return;
  }
  const float* table = inputLut->table.data();
  forEachRectRow(input, rows, [&](int c, uint32_t start, uint32_t count) {
    float* row = input.cpuPlane(c) + start;
    for (uint32_t x = 0; x < count; ++x) row[x] = lookupLinRangeCpu(table, row[x]);
  });
}

void ProcessRGBAFilterSharpen::multiThreadProcessImages(OfxRectI window) {
  const OfxRectI band = bufferRect(window, srcBounds);
  if (mix != 0.0f) {
    filterBand(output, temp, input, band, kernels, kernelLen);
    unsharpBand(band);
  }
  blendFilteredBand(output, input, band, mix);
  output.applyLut(band, decodeLogLUT);
}

void ProcessRGBAFilterSharpen::unsharpBand(const OfxRectI& band) {
  forEachRectRow(output, band, [&](int c, uint32_t start, uint32_t count) {
    float* blurred = output.cpuPlane(c) + start;
    const float* in = input.cpuPlane(c) + start;
    const float scalar = detailSharpScalar[c];
    for (uint32_t x = 0; x < count; ++x) blurred[x] = unsharpCpu(in[x], blurred[x], scalar);
  });
}
