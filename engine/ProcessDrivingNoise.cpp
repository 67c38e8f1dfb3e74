#include "ProcessDrivingNoise.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "BorderShares.h"
#include "GrainMath.h"

// What follows is compiled once for each instruction set (Highway's foreach_target).
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ProcessDrivingNoise.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on
#include "cpu/LaneMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace cpu::HWY_NAMESPACE {

// Pixels of a row taken at a time, so that their segment indexes and line terms stay in cache.
constexpr uint32_t kRun = 512;

// Vectors searched side by side: each bisection step waits for its comparison value, so several
// independent searches keep the processor busy.
constexpr size_t kSearches = 4;
constexpr int kMaxTabulatedSteps = 8;

// The bisection of pixelmath::findNearestNeighbourIndex: its steps depend only on the axis size,
// and the candidate a step compares with follows from the answers of the steps before. The first
// steps, whose candidates fit in a vector, take their comparison values from a table in a register,
// numbered by those answers' bits; the later ones gather them from the axis.
class Bisection {
 public:
  Bisection(const float* HWY_RESTRICT domain, int size) : domain_(domain) {
    const Df d;
    for (int span = size; span > 1; span -= span >> 1) steps_[stepCount_++] = span >> 1;
    while (tabulated_ < stepCount_ && tabulated_ < kMaxTabulatedSteps &&
           (size_t{1} << tabulated_) <= hn::Lanes(d))
      tabulate(tabulated_++);
  }

  // The greatest index whose axis value is not above v, in every lane, as the bisection finds it
  // for values inside the axis.
  HWY_INLINE void Search(const Vf (&v)[kSearches], Vi (&index)[kSearches]) const {
    const Df d;
    const Di di;
    Vi path[kSearches];
    for (size_t s = 0; s < kSearches; ++s) index[s] = path[s] = hn::Zero(di);
    int k = 0;
    for (; k < tabulated_; ++k) {
      const Vf table = hn::Load(d, table_[k]);
      for (size_t s = 0; s < kSearches; ++s) {
        const auto notAbove =
            Take(hn::TableLookupLanes(table, hn::IndicesFromVec(d, path[s])), v[s], k, index[s]);
        path[s] = hn::Or(hn::ShiftLeft<1>(path[s]), hn::IfThenElseZero(notAbove, hn::Set(di, 1)));
      }
    }
    for (; k < stepCount_; ++k)
      for (size_t s = 0; s < kSearches; ++s)
        Take(hn::GatherIndex(d, domain_, hn::Add(index[s], hn::Set(di, steps_[k]))), v[s], k, index[s]);
  }

 private:
  // Step k: index moves to its candidate where the candidate's value is not above v.
  HWY_INLINE hn::Mask<Di> Take(Vf value, Vf v, int k, Vi& index) const {
    const Di di;
    const auto notAbove = hn::RebindMask(di, hn::Le(value, v));
    index = hn::IfThenElse(notAbove, hn::Add(index, hn::Set(di, steps_[k])), index);
    return notAbove;
  }

  // Step k's candidate values for every combination of the answers before it.
  void tabulate(int k) {
    for (int path = 0; path < (1 << k); ++path) {
      int base = 0;
      for (int before = 0; before < k; ++before)
        if ((path >> (k - 1 - before)) & 1) base += steps_[before];
      table_[k][path] = domain_[base + steps_[k]];
    }
  }

  const float* domain_;
  int steps_[32] = {};
  int stepCount_ = 0;
  int tabulated_ = 0;
  HWY_ALIGN float table_[kMaxTabulatedSteps][hn::MaxLanes(Df())] = {};
};

// pixelmath::findNearestNeighbourIndex in every lane of kSearches vectors: the bisection, the step
// back only where the scan could have gone on (inside the axis) and only for axes where two
// differences can round alike, and the answers below and above the axis as the function's early
// returns give them.
HWY_INLINE void FindNearestNeighbourIndexes(const Vf (&v)[kSearches], const Bisection& bisection,
                                            const GrainCurve& curve, Vi (&index)[kSearches]) {
  const Df d;
  const Di di;
  const float* domain = curve.domain;
  bisection.Search(v, index);
  for (size_t s = 0; s < kSearches; ++s) {
    const auto below = hn::Not(hn::Ge(v[s], hn::Set(d, domain[0])));
    const auto above = hn::Gt(v[s], hn::Set(d, domain[curve.size - 1]));
    const auto inside = hn::RebindMask(di, hn::AndNot(above, hn::Not(below)));
    Vi base = index[s];
    while (curve.differencesMayRoundAlike) {
      const Vi previous = hn::Max(hn::Sub(base, hn::Set(di, 1)), hn::Zero(di));
      const auto alike = hn::RebindMask(di, hn::Eq(hn::Sub(v[s], hn::GatherIndex(d, domain, previous)),
                                                   hn::Sub(v[s], hn::GatherIndex(d, domain, base))));
      const auto back = hn::And(hn::And(inside, hn::Gt(base, hn::Zero(di))), alike);
      if (hn::AllFalse(di, back)) break;
      base = hn::IfThenElse(back, previous, base);
    }
    base = hn::IfThenElse(hn::RebindMask(di, above), hn::Set(di, curve.size - 1), base);
    index[s] = hn::IfThenElse(hn::RebindMask(di, below), hn::Zero(di), base);
  }
}

// The grain curve's segment of each driving value: its slope and intercept.
void SegmentsOf(const float* HWY_RESTRICT in, uint32_t count, const GrainCurve& curve,
                const Bisection& bisection, float* HWY_RESTRICT slope, float* HWY_RESTRICT intercept) {
  const Df d;
  const size_t lanes = hn::Lanes(d);
  uint32_t x = 0;
  for (; x + kSearches * lanes <= count; x += kSearches * lanes) {
    Vf v[kSearches];
    Vi index[kSearches];
    for (size_t s = 0; s < kSearches; ++s) v[s] = hn::LoadU(d, in + x + s * lanes);
    FindNearestNeighbourIndexes(v, bisection, curve, index);
    for (size_t s = 0; s < kSearches; ++s) {
      hn::StoreU(hn::GatherIndex(d, curve.slope, index[s]), d, slope + x + s * lanes);
      hn::StoreU(hn::GatherIndex(d, curve.intercept, index[s]), d, intercept + x + s * lanes);
    }
  }
  for (; x < count; ++x) {
    const int i = pixelmath::findNearestNeighbourIndex(in[x], curve.domain, curve.size);
    slope[x] = curve.slope[i];
    intercept[x] = curve.intercept[i];
  }
}

// Each pixel's random number times the grain curve's value at its driving value.
HWY_NOINLINE void ScaleNoise(const float* HWY_RESTRICT in, const float* HWY_RESTRICT slope,
                             const float* HWY_RESTRICT intercept, float* HWY_RESTRICT out, uint32_t x1,
                             uint32_t count, uint32_t rowKey) {
  for (uint32_t i = 0; i < count; ++i) {
    const float noise =
        pixelmath::noiseFromSeed(pixelmath::hash(pixelmath::noiseColumnTerm(x1 + i) ^ rowKey));
    out[i] = noise * pixelmath::grainSigma(slope[i], intercept[i], in[i]);
  }
}

// One channel of one row: each pixel's random number scaled by the grain curve at its driving value.
void DrawNoiseRow(const float* HWY_RESTRICT in, float* HWY_RESTRICT out, uint32_t x1, uint32_t count,
                  uint32_t rowKey, const GrainCurve& curve) {
  HWY_ALIGN float slope[kRun];
  HWY_ALIGN float intercept[kRun];
  const Bisection bisection(curve.domain, curve.size);
  for (uint32_t first = 0; first < count; first += kRun) {
    const uint32_t n = std::min(kRun, count - first);
    SegmentsOf(in + first, n, curve, bisection, slope, intercept);
    ScaleNoise(in + first, slope, intercept, out + first, x1 + first, n, rowKey);
  }
}

void CoupleRow(float* HWY_RESTRICT r, float* HWY_RESTRICT g, float* HWY_RESTRICT b, uint32_t count,
               const MeanIntraCorrelation& weights) {
  const float* m = weights.val;
  for (uint32_t i = 0; i < count; ++i) {
    const float nR = r[i];
    const float nG = g[i];
    const float nB = b[i];
    r[i] = pixelmath::coupleGrain(nR, nG, m[0], nB, m[2]);
    g[i] = pixelmath::coupleGrain(nG, nR, m[0], nB, m[1]);
    b[i] = pixelmath::coupleGrain(nB, nG, m[1], nR, m[2]);
  }
}

}  // namespace cpu::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace cpu {
HWY_EXPORT(DrawNoiseRow);
HWY_EXPORT(CoupleRow);
}  // namespace cpu

namespace {

// Whether two differences v - domain[i - 1] and v - domain[i] can round to the same float for a
// value v inside the axis. Both lie between 0 and the axis span, so each is off its exact value by
// at most half a unit in the last place u of the span (rounded up); two entries further apart than
// 2 u never give equal differences, and the search's step back can never move.
bool differencesMayRoundAlike(const std::vector<float>& domain) {
  if (domain.size() < 2) return false;
  const double span = static_cast<double>(domain.back()) - static_cast<double>(domain.front());
  const float spanUp = std::nextafter(static_cast<float>(span), std::numeric_limits<float>::infinity());
  const double unit =
      static_cast<double>(std::nextafter(spanUp, std::numeric_limits<float>::infinity())) - spanUp;
  for (size_t i = 1; i < domain.size(); ++i)
    if (!(static_cast<double>(domain[i]) - static_cast<double>(domain[i - 1]) > 2.0 * unit)) return true;
  return false;
}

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
      intercept_(copyChannels(values.intercept, values.domainSize)),
      roundAlike_(differencesMayRoundAlike(domain_)) {}

ProcessDrivingNoise::~ProcessDrivingNoise() = default;

// Row by row: the three channels' scaled noise, then their coupling while the row is in cache.
void ProcessDrivingNoise::multiThreadProcessImages(OfxRectI window) {
  const OfxRectI rect = bufferRect(window, values_.srcBounds);
  if (rect.x1 >= rect.x2 || rect.y1 >= rect.y2) return;
  const auto count = static_cast<uint32_t>(rect.x2 - rect.x1);
  const auto x1 = static_cast<uint32_t>(rect.x1);
  // Only the column term of a seed changes along a row; the rest is hashed once per row.
  const uint32_t frameTerm = pixelmath::noiseFrameTerm(static_cast<uint32_t>(values_.frameIdx));
  const PlanarPixel& noise = values_.noise;
  for (int y = rect.y1; y < rect.y2; ++y) {
    const uint32_t start = values_.driving.indexOf(x1, static_cast<uint32_t>(y));
    const uint32_t rowTerm = pixelmath::noiseRowTerm(static_cast<uint32_t>(y));
    for (uint32_t c = 0; c < 3; ++c) {
      const uint32_t rowKey = rowTerm ^ frameTerm ^ pixelmath::noiseChannelTerm(c);
      const GrainCurve curve{domain_.data(), static_cast<int>(domain_.size()), slope_[c].data(),
                             intercept_[c].data(), roundAlike_};
      HWY_DYNAMIC_DISPATCH(cpu::DrawNoiseRow)
      (values_.driving.cpuPlane(static_cast<int>(c)) + start, noise.cpuPlane(static_cast<int>(c)) + start, x1,
       count, rowKey, curve);
    }
    HWY_DYNAMIC_DISPATCH(cpu::CoupleRow)
    (noise.cpuPlane(0) + start, noise.cpuPlane(1) + start, noise.cpuPlane(2) + start, count,
     values_.meanIntraCorrelation);
  }
}

void ProcessDrivingNoise::postProcess() {
  if (cpuPathSelected()) extendEdgesOnWorkers(*this, values_.noise);
}

#endif  // HWY_ONCE
