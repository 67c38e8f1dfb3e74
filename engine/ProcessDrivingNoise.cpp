#include "ProcessDrivingNoise.h"

#include "BorderShares.h"
#include "GrainMath.h"

using namespace pixelmath;

namespace {

std::array<std::vector<float>, 3> copyChannels(const float* const channels[3], int size) {
  std::array<std::vector<float>, 3> copy;
  for (int c = 0; c < 3; ++c) copy[c].assign(channels[c], channels[c] + size);
  return copy;
}

}  // namespace

ProcessDrivingNoise::ProcessDrivingNoise(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect),
      values_(values),
      domain_(values.domain, values.domain + values.domainSize),
      slope_(copyChannels(values.slope, values.domainSize)),
      intercept_(copyChannels(values.intercept, values.domainSize)) {}

ProcessDrivingNoise::~ProcessDrivingNoise() = default;

void ProcessDrivingNoise::multiThreadProcessImages(OfxRectI window) {
  const OfxRectI rect = bufferRect(window, values_.srcBounds);
  if (rect.x1 >= rect.x2 || rect.y1 >= rect.y2) return;
  drawScaledNoise(rect);
  coupleChannels(rect);
}

void ProcessDrivingNoise::postProcess() {
  if (cpuPathSelected()) extendEdgesOnWorkers(*this, values_.noise);
}

void ProcessDrivingNoise::drawScaledNoise(const OfxRectI& rect) const {
  const PlanarPixel& driving = values_.driving;
  // Only the column term of a seed changes along a row; the rest is hashed once per row.
  const uint32_t frameTerm = noiseFrameTerm(static_cast<uint32_t>(values_.frameIdx));
  const int domainSize = static_cast<int>(domain_.size());
  for (uint32_t c = 0; c < 3; ++c) {
    const float* in = driving.cpuPlane(c);
    float* out = values_.noise.cpuPlane(c);
    const float* slopes = slope_[c].data();
    const float* intercepts = intercept_[c].data();
    const uint32_t channelTerm = noiseChannelTerm(c);
    for (int y = rect.y1; y < rect.y2; ++y) {
      const uint32_t rowKey = noiseRowTerm(static_cast<uint32_t>(y)) ^ frameTerm ^ channelTerm;
      const uint32_t row = driving.indexOf(0, static_cast<uint32_t>(y));
      for (int x = rect.x1; x < rect.x2; ++x) {
        const float v = in[row + x];
        const int i = findNearestNeighbourIndex(v, domain_.data(), domainSize);
        const float sigma = grainSigma(slopes[i], intercepts[i], v);
        out[row + x] = noiseFromSeed(hash(noiseColumnTerm(static_cast<uint32_t>(x)) ^ rowKey)) * sigma;
      }
    }
  }
}

void ProcessDrivingNoise::coupleChannels(const OfxRectI& rect) const {
  const float* m = values_.meanIntraCorrelation.val;
  const PlanarPixel& noise = values_.noise;
  float* r = noise.cpuPlane(0);
  float* g = noise.cpuPlane(1);
  float* b = noise.cpuPlane(2);
  for (int y = rect.y1; y < rect.y2; ++y) {
    const uint32_t row = values_.driving.indexOf(0, static_cast<uint32_t>(y));
    for (int x = rect.x1; x < rect.x2; ++x) {
      const uint32_t i = row + x;
      const float nR = r[i];
      const float nG = g[i];
      const float nB = b[i];
      r[i] = coupleGrain(nR, nG, m[0], nB, m[2]);
      g[i] = coupleGrain(nG, nR, m[0], nB, m[1]);
      b[i] = coupleGrain(nB, nG, m[1], nR, m[2]);
    }
  }
}
