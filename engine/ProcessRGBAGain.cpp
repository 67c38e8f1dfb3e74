#include "ProcessRGBAGain.h"

#include "PixelMath.h"

ProcessRGBAGain::~ProcessRGBAGain() = default;

// Every value is encoded, whatever the amount: the planes leave this stage as code values.
void ProcessRGBAGain::multiThreadProcessImages(OfxRectI window) {
  const float keep = 1.0f - mix;
  forEachRectRow(blur, bufferRect(window, srcBounds), [&](int c, uint32_t start, uint32_t count) {
    float* t = target.cpuPlane(c) + start;
    const float* b = blur.cpuPlane(c) + start;
    const float g = gain[c];
    for (uint32_t x = 0; x < count; ++x)
      t[x] = lookupLinRangeCpu(encodeLogLUT, halationCpu(t[x], b[x], g, mix, keep));
  });
}
