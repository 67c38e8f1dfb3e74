#include "ProcessDrivingNoise.h"

#include "PixelMath.h"

ProcessDrivingNoise::ProcessDrivingNoise(OFX::ImageEffect& effect, const std::vector<float>& domain,
                                         const std::array<std::vector<float>, 3>& slope,
                                         const std::array<std::vector<float>, 3>& intercept,
                                         const MeanIntraCorrelation& meanIntraCorrelation,
                                         const PlanarPixel& driving, const PlanarPixel& noise,
                                         uint64_t frameIdx, const OfxRectI& srcBounds)
    : OFX::ImageProcessor(effect),
      domain(domain),
      slope(slope),
      intercept(intercept),
      meanIntraCorrelation(meanIntraCorrelation),
      driving(driving),
      noise(noise),
      frameIdx(frameIdx),
      srcBounds(srcBounds) {}

ProcessDrivingNoise::~ProcessDrivingNoise() = default;

void ProcessDrivingNoise::multiThreadProcessImages(OfxRectI window) {
  const OfxRectI rect = bufferRect(window, srcBounds);
  if (rect.x1 >= rect.x2 || rect.y1 >= rect.y2) return;
  drawScaledNoise(rect);
  coupleChannels(rect);
}

void ProcessDrivingNoise::drawScaledNoise(const OfxRectI& rect) const {
  // Only the column term of a seed changes along a row; the rest is hashed once per row.
  const uint32_t frameTerm = noiseFrameTerm(static_cast<uint32_t>(frameIdx));
  const int domainSize = static_cast<int>(domain.size());
  for (uint32_t c = 0; c < 3; ++c) {
    const float* in = driving.cpuPlane(c);
    float* out = noise.cpuPlane(c);
    const float* slopes = slope[c].data();
    const float* intercepts = intercept[c].data();
    const uint32_t channelTerm = noiseChannelTerm(c);
    for (int y = rect.y1; y < rect.y2; ++y) {
      const uint32_t rowKey = noiseRowTerm(static_cast<uint32_t>(y)) ^ frameTerm ^ channelTerm;
      const uint32_t row = driving.indexOf(0, static_cast<uint32_t>(y));
      for (int x = rect.x1; x < rect.x2; ++x) {
        const float v = in[row + x];
        const int i = findNearestNeighbourIndex(v, domain.data(), domainSize);
        const float sigma = grainSigma(slopes[i], intercepts[i], v);
        out[row + x] = noiseFromSeed(hash(noiseColumnTerm(static_cast<uint32_t>(x)) ^ rowKey)) * sigma;
      }
    }
  }
}

void ProcessDrivingNoise::coupleChannels(const OfxRectI& rect) const {
  const float* m = meanIntraCorrelation.val;
  float* r = noise.cpuPlane(0);
  float* g = noise.cpuPlane(1);
  float* b = noise.cpuPlane(2);
  for (int y = rect.y1; y < rect.y2; ++y) {
    const uint32_t row = driving.indexOf(0, static_cast<uint32_t>(y));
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
