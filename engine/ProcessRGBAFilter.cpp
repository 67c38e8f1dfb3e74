#include "ProcessRGBAFilter.h"

ProcessRGBAFilter::ProcessRGBAFilter(OFX::ImageEffect& effect, const ChannelKernels& kernels,
                                     uint16_t kernelLen, const PlanarPixel& input, const PlanarPixel& output,
                                     const PlanarPixel& temp, const OfxRectI* srcBounds)
    : OFX::ImageProcessor(effect),
      kernels(kernels),
      kernelLen(kernelLen),
      input(input),
      output(output),
      temp(temp),
      srcBounds(*srcBounds) {}

ProcessRGBAFilter::~ProcessRGBAFilter() = default;

void ProcessRGBAFilter::multiThreadProcessImages(OfxRectI window) {
  const OfxRectI band = bufferRect(window, srcBounds);
  if (mix != 0.0f) filterBand(output, temp, input, band, kernels, kernelLen);
  blendFilteredBand(output, input, band, mix);
}

void blendFilteredBand(PlanarPixel& output, const PlanarPixel& input, const OfxRectI& band, float mix) {
  if (mix == 1.0f) return;
  if (mix == 0.0f)
    copyRect(output, input, band);
  else
    output.mixPlanes(input, band, mix);
}
