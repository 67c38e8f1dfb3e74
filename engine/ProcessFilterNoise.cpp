#include "ProcessFilterNoise.h"

ProcessFilterNoise::ProcessFilterNoise(OFX::ImageEffect& effect, const ChannelKernels& kernels,
                                       const PlanarPixel& noise, const PlanarPixel& temp,
                                       const PlanarPixel& target, const OfxRectI& srcBounds)
    : OFX::ImageProcessor(effect),
      kernels(kernels),
      noise(noise),
      temp(temp),
      target(target),
      srcBounds(srcBounds) {}

ProcessFilterNoise::~ProcessFilterNoise() = default;

void ProcessFilterNoise::preProcess() {
  if (!cpuPathSelected()) return;
  forEachBand([this](const OfxRectI& window) {
    convolveColumns(temp, noise, bufferRect(window, srcBounds), kernels, tapCount());
  });
}

void ProcessFilterNoise::multiThreadProcessImages(OfxRectI window) {
  const OfxRectI rect = bufferRect(window, srcBounds);
  convolveRows(noise, temp, rect, kernels, tapCount());
  accumulate(rect);
}

void ProcessFilterNoise::accumulate(const OfxRectI& rect) const {
  const float amount = mix;
  forEachRectRow(target, rect, [&](int c, uint32_t start, uint32_t count) {
    float* dst = target.cpuPlane(c) + start;
    const float* src = noise.cpuPlane(c) + start;
    // Exactly 1 adds the noise unscaled; any other amount, NaN included, scales it first.
    if (amount == 1.0f) {
      for (uint32_t i = 0; i < count; ++i) dst[i] += src[i];
    } else {
      for (uint32_t i = 0; i < count; ++i) dst[i] += src[i] * amount;
    }
  });
}
