#include "ProcessRGBAFilter.h"

ProcessRGBAFilter::ProcessRGBAFilter(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect), values_(values), kernels_(values.kernels) {}

ProcessRGBAFilter::~ProcessRGBAFilter() = default;

void ProcessRGBAFilter::preProcess() {
  if (cpuPathSelected()) values_.temp.fillBorderColumns(values_.input);
}

void ProcessRGBAFilter::multiThreadProcessImages(OfxRectI window) {
  const OfxRectI band = bufferRect(window, values_.srcBounds);
  if (values_.mix != 0.0f) filterBand(values_.output, values_.temp, values_.input, band, kernels_.view());
  blendFilteredBand(values_.output, values_.input, band, values_.mix);
}

void ProcessRGBAFilter::postProcess() {
  if (cpuPathSelected()) values_.output.extendEdges();
}

void blendFilteredBand(const PlanarPixel& output, const PlanarPixel& input, const OfxRectI& band, float mix) {
  if (mix == 1.0f) return;
  if (mix == 0.0f)
    copyRect(output, input, band);
  else
    output.mixPlanes(input, band, mix);
}
