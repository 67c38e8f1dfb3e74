#include "ProcessFilterNoise.h"

#include "GrainMath.h"

ProcessFilterNoise::ProcessFilterNoise(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect), values_(values), kernels_(values.kernels) {}

ProcessFilterNoise::~ProcessFilterNoise() = default;

void ProcessFilterNoise::preProcess() {
  if (!cpuPathSelected()) return;
  values_.temp.fillBorderColumns(values_.noise);
  forEachBand([this](const OfxRectI& window) {
    convolveColumns(values_.temp, values_.noise, bufferRect(window, values_.srcBounds), kernels_.view());
  });
}

void ProcessFilterNoise::multiThreadProcessImages(OfxRectI window) {
  const OfxRectI rect = bufferRect(window, values_.srcBounds);
  convolveRows(values_.noise, values_.temp, rect, kernels_.view());
  accumulate(rect);
}

void ProcessFilterNoise::accumulate(const OfxRectI& rect) const {
  const float amount = values_.mix;
  forEachRectRow(values_.target, rect, [&](int c, uint32_t start, uint32_t count) {
    float* dst = values_.target.cpuPlane(c) + start;
    const float* src = values_.noise.cpuPlane(c) + start;
    // Exactly 1 adds the noise unscaled; any other amount, NaN included, scales it first.
    if (amount == 1.0f) {
      for (uint32_t i = 0; i < count; ++i) dst[i] += src[i];
    } else {
      for (uint32_t i = 0; i < count; ++i) dst[i] = pixelmath::addGrain(dst[i], src[i], amount);
    }
  });
}
