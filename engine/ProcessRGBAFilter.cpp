/*
 * Runs the blur as three ordered steps: temp's border columns are filled before a band starts, the
 * bands then filter their own rows, and the output's border is extended once all of them are
 * stored.
 */
#include "ProcessRGBAFilter.h"

#include "BorderShares.h"

ProcessRGBAFilter::ProcessRGBAFilter(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect), values_(values), kernels_(values.kernels) {}

ProcessRGBAFilter::~ProcessRGBAFilter() = default;

void ProcessRGBAFilter::preProcess() {
  if (cpuPathSelected()) fillBorderColumnsOnWorkers(*this, values_.temp, values_.input);
}

void ProcessRGBAFilter::multiThreadProcessImages(OfxRectI window) {
  const OfxRectI band = bufferRect(window, values_.srcBounds);
  const float mix = values_.mix;
  if (mix == 0.0f) {
    copyRect(values_.output, values_.input, band);
    return;
  }
  // Left empty at mix 1, so filterBandThen has no callback to run and the blur stands.
  RowFinish blend;
  if (mix != 1.0f)
    blend = [this, mix](int c, uint32_t start, uint32_t count) {
      mixRow(values_.output.cpuPlane(c) + start, values_.input.cpuPlane(c) + start, count, mix);
    };
  filterBandThen(values_.output, values_.temp, values_.input, band, kernels_.view(), blend);
}

void ProcessRGBAFilter::postProcess() {
  if (cpuPathSelected()) extendEdgesOnWorkers(*this, values_.output);
}
