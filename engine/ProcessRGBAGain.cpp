/*
 * Adds the blur back into the target in place, weighted by channel gain and amount, then encodes
 * each row through the table. The target's border is extended only after every band is encoded.
 */
#include "ProcessRGBAGain.h"

#include "BorderShares.h"
#include "DetailMath.h"
#include "cpu/RowLookups.h"

ProcessRGBAGain::ProcessRGBAGain(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect), values_(values) {}

ProcessRGBAGain::~ProcessRGBAGain() = default;

// Every value is encoded, whatever the amount: the planes leave this stage as code values.
void ProcessRGBAGain::multiThreadProcessImages(OfxRectI window) {
  const float mix = values_.mix;
  const float keep = 1.0f - mix;
  const float* table = values_.encodeLogLUT;
  // The row indices come from blur's layout and are applied to target too, so both must share one
  // layout.
  forEachRectRow(values_.blur, bufferRect(window, values_.srcBounds),
                 [&](int c, uint32_t start, uint32_t count) {
                   float* t = values_.target.cpuPlane(c) + start;
                   const float* b = values_.blur.cpuPlane(c) + start;
                   const float g = values_.gain[c];
                   for (uint32_t x = 0; x < count; ++x)
                     t[x] = pixelmath::halationAddBackCpu(t[x], b[x], g, mix, keep);
                   // The add-back needs the values before encoding, so the lookup overwrites the
                   // row only afterwards.
                   cpu::lookupLinRangeRow(t, t, count, table);
                 });
}

void ProcessRGBAGain::postProcess() {
  if (cpuPathSelected()) extendEdgesOnWorkers(*this, values_.target);
}
