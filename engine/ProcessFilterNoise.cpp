/*
 * Shapes the noise on the CPU in two passes and adds it to the target: preProcess filters
 * vertically from noise into temp, then multiThreadProcessImages filters horizontally back over
 * noise and adds each finished row.
 */
#include "ProcessFilterNoise.h"

#include "GrainMath.h"

// values_.kernels still points at the caller's arrays; the CPU passes read the copied taps in
// kernels_ instead.
ProcessFilterNoise::ProcessFilterNoise(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect), values_(values), kernels_(values.kernels) {}

ProcessFilterNoise::~ProcessFilterNoise() = default;

void ProcessFilterNoise::preProcess() {
  if (!cpuPathSelected()) return;
  const PlanarPixel& temp = values_.temp;
  // The vertical pass writes only its rectangle's columns, but the horizontal one reads beyond
  // them: 4 taps reach 1 left and 2 right.
  forEachRowShare(temp.imageHeight(),
                  [&](int first, int end) { temp.fillBorderColumns(values_.noise, first, end); });
  forEachBand([this](const OfxRectI& window) {
    convolveColumns(values_.temp, values_.noise, bufferRect(window, values_.srcBounds), kernels_.view());
  });
}

// Each row of filtered noise is added to the target while in cache.
void ProcessFilterNoise::multiThreadProcessImages(OfxRectI window) {
  convolveRowsThen(values_.noise, values_.temp, bufferRect(window, values_.srcBounds), kernels_.view(),
                   [this](int c, uint32_t start, uint32_t count) { accumulateRow(c, start, count); });
}

// Runs once row c is filtered; start comes from temp's layout, so noise and target must match it.
void ProcessFilterNoise::accumulateRow(int c, uint32_t start, uint32_t count) const {
  const float amount = values_.mix;
  float* dst = values_.target.cpuPlane(c) + start;
  const float* src = values_.noise.cpuPlane(c) + start;
  // Exactly 1 adds the noise unscaled; any other amount, NaN included, scales it first.
  if (amount == 1.0f) {
    for (uint32_t i = 0; i < count; ++i) dst[i] += src[i];
  } else {
    for (uint32_t i = 0; i < count; ++i) dst[i] = pixelmath::addGrain(dst[i], src[i], amount);
  }
}
