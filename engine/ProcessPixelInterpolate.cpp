#include "ProcessPixelInterpolate.h"

#include <cmath>
#include <vector>

#include "WeaveMath.h"

// What follows is compiled once for each instruction set (Highway's foreach_target).
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ProcessPixelInterpolate.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on
#include "cpu/LaneMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace cpu::HWY_NAMESPACE {

constexpr int kTaps = WeaveTaps::kTaps;

// One pixel as the scalar code has always resampled it: rows outer, columns inner; each tap weighs
// the horizontal weight by the vertical one, and the weight total normalises the sum. The weights
// and their total are the same for the three planes, so one pass over the taps serves all of
// them, each plane's sum still formed in tap order.
HWY_INLINE void ResamplePixel(const float* const planes[3], const WeaveTaps& columns, uint32_t p,
                              const float* rowWeight, const uint32_t* rowOffset, float out[3]) {
  float sum[3] = {0.0f, 0.0f, 0.0f};
  float total = 0.0f;
  for (int j = 0; j < kTaps; ++j) {
    for (int i = 0; i < kTaps; ++i) {
      const float w = columns.weightOf(i, p) * rowWeight[j];
      const uint32_t offset = rowOffset[j] + static_cast<uint32_t>(columns.offsetOf(i, p));
      for (int c = 0; c < 3; ++c) sum[c] = pixelmath::lanczosAccumulateCpu(sum[c], w, planes[c][offset]);
      total += w;
    }
  }
  for (int c = 0; c < 3; ++c) out[c] = sum[c] / total;
}

// Whether the lanes' taps lie side by side in the row: every tap of lane l one column right of
// lane 0's, which holds wherever the sample positions step by whole columns and no tap is clamped.
HWY_INLINE bool SideBySide(const WeaveTaps& columns, uint32_t p) {
  const Di di;
  const Vi step = hn::Iota(di, 0);
  for (int i : {0, kTaps - 1}) {
    const Vi offsets = hn::LoadU(di, columns.offset.data() + i * columns.positions + p);
    if (!hn::AllTrue(di, hn::Eq(offsets, hn::Add(hn::Set(di, columns.offsetOf(i, p)), step)))) return false;
  }
  return true;
}

// The same pixels a vector at a time, lanes side by side (pixelmath::lanczosAccumulateCpu in every
// lane); the taps are read with one load each where they lie side by side and gathered otherwise.
template <bool kSideBySide>
HWY_INLINE void ResampleVector(const float* const planes[3], const WeaveTaps& columns, uint32_t p,
                               const float* rowWeight, const uint32_t* rowOffset, float* const out[3]) {
  const Df d;
  const Di di;
  Vf sum[3] = {hn::Zero(d), hn::Zero(d), hn::Zero(d)};
  Vf total = hn::Zero(d);
  for (int j = 0; j < kTaps; ++j) {
    const Vf rw = hn::Set(d, rowWeight[j]);
    for (int i = 0; i < kTaps; ++i) {
      const Vf w = hn::Mul(hn::LoadU(d, columns.weight.data() + i * columns.positions + p), rw);
      for (int c = 0; c < 3; ++c) {
        const float* row = planes[c] + rowOffset[j];
        const Vf sample =
            kSideBySide
                ? hn::LoadU(d, row + columns.offsetOf(i, p))
                : hn::GatherIndex(d, row, hn::LoadU(di, columns.offset.data() + i * columns.positions + p));
        sum[c] = hn::Add(sum[c], hn::Mul(w, sample));
      }
      total = hn::Add(total, w);
    }
  }
  for (int c = 0; c < 3; ++c) hn::StoreU(hn::Div(sum[c], total), d, out[c] + p);
}

// One row of the destination: every position of the column taps at the row's taps.
void ResampleRow(const float* const planes[3], float* const out[3], const WeaveTaps& columns,
                 const float* rowWeight, const uint32_t* rowOffset) {
  const Df d;
  const size_t lanes = hn::Lanes(d);
  uint32_t p = 0;
  for (; p + lanes <= columns.positions; p += lanes) {
    if (SideBySide(columns, p))
      ResampleVector<true>(planes, columns, p, rowWeight, rowOffset, out);
    else
      ResampleVector<false>(planes, columns, p, rowWeight, rowOffset, out);
  }
  for (; p < columns.positions; ++p) {
    float pixel[3];
    ResamplePixel(planes, columns, p, rowWeight, rowOffset, pixel);
    for (int c = 0; c < 3; ++c) out[c][p] = pixel[c];
  }
}

}  // namespace cpu::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace cpu {
HWY_EXPORT(ResampleRow);
}  // namespace cpu

// Displacements of the sampling centre, in pixels at a weave amount and amplitude of 1, for every
// frame congruent to the entry's index modulo 240.
// clang-format off
const std::array<float, kGateWeaveFrames> gateWeaveX = {
    /*   0 */ 0.0f, -0.0287195f, 0.0439124f, -0.245333f, -0.515109f, -0.136691f, 0.112821f, 0.588346f, -0.01401f, 0.055509f,
    /*  10 */ -0.154269f, -0.0251794f, -0.14078f, -0.0121179f, 0.0999426f, 0.050138f, -0.0993982f, -0.31412f, -0.212191f, -0.201144f,
    /*  20 */ -0.226595f, -0.0501428f, 0.21243f, 0.451444f, 0.202909f, 0.13455f, -0.110201f, 0.0772376f, 0.111295f, 0.161649f,
    /*  30 */ 0.0578284f, 0.115995f, 0.223173f, -0.111727f, -0.298556f, -0.0785852f, -0.252291f, -0.0611291f, -0.0701013f, 0.191923f,
    /*  40 */ -0.195529f, -0.30588f, -0.204196f, -0.264865f, 0.0375037f, -0.0771203f, 0.35153f, 0.129056f, 0.332242f, 0.204618f,
    /*  50 */ 0.124723f, -0.201632f, -0.237093f, 0.186674f, -0.00155883f, 0.494962f, -0.0509363f, 0.123563f, -0.0354333f, -0.0808435f,
    /*  60 */ -0.15494f, -0.11307f, 0.24545f, 0.0546546f, -0.22983f, -0.368075f, -0.0633874f, -0.21683f, -0.312045f, -0.0786462f,
    /*  70 */ 0.00546022f, 0.321622f, 0.0957922f, -0.10068f, -0.280917f, -0.132845f, -0.0337854f, -0.132113f, 0.154447f, 0.49954f,
    /*  80 */ 0.397123f, 0.0534949f, -0.100924f, 0.266752f, 0.0688757f, 0.148405f, 0.212797f, 0.525236f, -0.0699182f, -0.136996f,
    /*  90 */ -0.0827966f, -0.332064f, -0.163119f, -0.149447f, -0.19559f, -0.0791345f, 0.0857825f, -0.0980554f, -0.210238f, -0.387179f,
    /* 100 */ -0.373507f, -0.0298791f, -0.259066f, 0.349943f, -0.137667f, -0.00680785f, -0.138278f, -0.0138269f, -0.0928064f, -0.175875f,
    /* 110 */ 0.257841f, 0.175931f, -0.0464807f, -0.120883f, 0.203153f, -0.0984827f, -0.205111f, -0.097323f, -0.0370813f, 0.168119f,
    /* 120 */ -0.00271849f, -0.131014f, -0.103365f, -0.0829187f, -0.105013f, 0.0852942f, -0.00625853f, 0.275602f, 0.135404f, -0.0575281f,
    /* 130 */ -0.0214563f, -0.0717493f, 0.0602088f, 0.131193f, 0.238187f, 0.583341f, -0.0861536f, -0.0697961f, 0.115201f, -0.0878625f,
    /* 140 */ -0.0225549f, -0.0220056f, 0.185331f, 0.121793f, 0.526029f, 0.324857f, 0.227445f, -0.265597f, -0.298373f, 0.0840735f,
    /* 150 */ 0.038114f, 0.428129f, -0.0785852f, 0.0551428f, -0.352084f, -0.132052f, -0.260104f, -0.230441f, 0.221281f, -0.0118738f,
    /* 160 */ -0.0182825f, -0.165804f, 0.0855994f, -0.248141f, -0.31058f, 0.197843f, 0.252653f, 0.214811f, 0.0821814f, -0.0787683f,
    /* 170 */ -0.0928064f, -0.0894495f, -0.122225f, 0.114957f, 0.0437293f, 0.324247f, 0.0470862f, -0.0944543f, 0.060636f, 0.00497194f,
    /* 180 */ -0.186862f, 0.0218787f, 0.0892615f, 0.420438f, -0.289279f, -0.196139f, -0.269747f, -0.215365f, 0.0609412f, 0.205167f,
    /* 190 */ 0.300077f, -0.0270715f, 0.241727f, 0.144865f, -0.257845f, -0.178439f, -0.110507f, 0.150785f, -0.0345178f, 0.633268f,
    /* 200 */ 0.0886511f, 0.171781f, -0.282198f, -0.130465f, 0.0026526f, 0.172697f, 0.484281f, 0.12515f, -0.11423f, -0.0681482f,
    /* 210 */ 0.286588f, -0.175143f, -0.160677f, -0.149569f, 0.0151648f, -0.00662474f, -0.345553f, -0.107821f, -0.069491f, -0.301669f,
    /* 220 */ -0.249178f, 0.210111f, 0.0288977f, 0.41757f, 0.125211f, 0.055387f, -0.144625f, 0.119413f, -0.149691f, 0.0306677f,
    /* 230 */ 0.211942f, 0.529874f, -0.112521f, -0.0041223f, -0.236117f, -0.226534f, -0.0304895f, -0.11191f, 0.0367713f, -0.0812097f,
};

const std::array<float, kGateWeaveFrames> gateWeaveY = {
    /*   0 */ 0.0f, -0.644018f, 0.0862062f, -0.480933f, -0.120459f, -0.371435f, -0.584692f, 0.217676f, -0.698462f, 0.0332277f,
    /*  10 */ -0.182532f, -0.422217f, -0.073889f, -0.457495f, -0.0716307f, -0.399756f, -0.55564f, 0.120508f, -0.295752f, -0.104529f,
    /*  20 */ -0.240088f, -0.422949f, 0.0996339f, -0.382666f, -0.0887206f, -0.482275f, -0.467749f, -0.0645507f, -0.686865f, -0.199194f,
    /*  30 */ -0.208594f, -0.590307f, 0.0585572f, -0.508398f, 0.0665528f, -0.189307f, -0.367407f, 0.497461f, -0.265234f, 0.170435f,
    /*  40 */ -0.123511f, -0.369299f, 0.381677f, -0.25498f, 0.100916f, -0.156836f, -0.453162f, 0.286646f, -0.242651f, -0.188574f,
    /*  50 */ -0.143896f, -0.462744f, 0.417017f, -0.257788f, 0.303613f, -0.0244506f, -0.426123f, 0.401392f, -0.417578f, 0.133508f,
    /*  60 */ -0.196387f, -0.415015f, 0.207117f, -0.405859f, 0.1271f, -0.127539f, -0.288855f, 0.282312f, -0.501318f, 0.107935f,
    /*  70 */ -0.0871947f, -0.354468f, 0.229639f, -0.481116f, 0.262354f, -0.223608f, -0.56803f, 0.236536f, -0.0982421f, 0.231592f,
    /*  80 */ 0.108179f, -0.0332396f, 0.415308f, -0.187353f, 0.344629f, 0.186426f, -0.102026f, 0.471948f, -0.10459f, 0.351709f,
    /*  90 */ 0.169519f, -0.258398f, 0.255151f, -0.237891f, 0.206079f, 0.0555665f, -0.129492f, 0.238733f, -0.352087f, 0.1f,
    /* 100 */ 0.0287111f, -0.0395263f, 0.650659f, -0.154394f, 0.390161f, 0.0801027f, -0.158545f, 0.364832f, -0.3422f, 0.0647828f,
    /* 110 */ -0.152624f, -0.286963f, 0.531519f, -0.259985f, 0.145776f, -0.216528f, -0.352637f, 0.327173f, -0.322485f, 0.22085f,
    /* 120 */ -0.219092f, -0.395972f, 0.474878f, -0.247839f, 0.244043f, 0.0625245f, -0.0697997f, 0.524683f, -0.0474608f, 0.506799f,
    /* 130 */ 0.291773f, 0.0193116f, 0.635034f, 0.0595338f, 0.46731f, 0.182092f, -0.302161f, 0.406824f, -0.0952514f, 0.229517f,
    /* 140 */ -0.122717f, -0.469946f, 0.25979f, -0.392309f, 0.241235f, -0.0802977f, -0.284827f, 0.395166f, -0.363135f, 0.171411f,
    /* 150 */ 0.156641f, -0.113013f, 0.34353f, -0.163061f, -0.0667479f, -0.105444f, -0.565893f, 0.133692f, -0.291601f, -0.0223143f,
    /* 160 */ -0.195105f, -0.181921f, 0.567285f, -0.192724f, 0.316797f, 0.19021f, -0.0655883f, 0.670252f, -0.282751f, 0.183923f,
    /* 170 */ -0.134497f, -0.389685f, 0.150049f, -0.381201f, 0.175379f, -0.0637572f, -0.325049f, 0.567285f, -0.193579f, 0.0892579f,
    /* 180 */ -0.129553f, -0.312231f, 0.545191f, -0.0895751f, 0.398218f, 0.229761f, -0.199927f, 0.547998f, -0.149512f, 0.392236f,
    /* 190 */ 0.0121705f, -0.105933f, 0.505274f, -0.20896f, 0.342188f, -0.0608886f, -0.440527f, 0.378259f, -0.0601561f, 0.412378f,
    /* 200 */ 0.104028f, -0.0596679f, 0.572534f, -0.18418f, 0.335474f, 0.175562f, -0.229346f, 0.552393f, -0.285986f, 0.317285f,
    /* 210 */ 0.146997f, -0.231177f, 0.414575f, -0.0904296f, 0.392175f, 0.0697267f, -0.328833f, 0.332788f, -0.322241f, 0.0382325f,
    /* 220 */ -0.189551f, -0.346777f, 0.725305f, -0.199988f, 0.42312f, 0.184168f, -0.00137928f, 0.63711f, 0.18728f, 0.562708f,
    /* 230 */ 0.236475f, 0.221216f, 0.791528f, 0.0705812f, 0.352197f, 0.232263f, 0.155176f, 0.764673f, -0.123266f, 0.519861f,
};
// clang-format on

namespace {

// A sample position held within a tap's reach of the padded plane, so that the tap indices stay
// small: positions further out (from a weave amount far beyond its range, or one that is not a
// number) read the nearest edge, as any tap beyond it does. Positions within reach pass unchanged.
float positionWithinReach(float s, int32_t limit) {
  const float lowest = -static_cast<float>(WeaveTaps::kTaps);
  const float highest = static_cast<float>(limit) + static_cast<float>(WeaveTaps::kTaps);
  if (!(s > lowest)) return lowest;
  return s < highest ? s : highest;
}

// The taps of sample positions s(first) .. s(end - 1) along one axis: their Lanczos weights and
// their element offsets, clamped to the padded plane so that taps beyond the image read its border.
template <class Position>
WeaveTaps axisTaps(int first, int end, int32_t limit, uint32_t stride, const Position& position) {
  WeaveTaps taps;
  taps.positions = static_cast<uint32_t>(end - first);
  taps.weight.resize(size_t{WeaveTaps::kTaps} * taps.positions);
  taps.offset.resize(size_t{WeaveTaps::kTaps} * taps.positions);
  for (int p = first; p < end; ++p) {
    const float s = positionWithinReach(position(p), limit);
    const int firstTap = static_cast<int>(std::floor(s)) - pixelmath::kLanczosRadius;
    for (int k = 0; k < WeaveTaps::kTaps; ++k) {
      const int i = firstTap + k;
      const size_t at = size_t{static_cast<uint32_t>(k)} * taps.positions + static_cast<size_t>(p - first);
      taps.weight[at] = pixelmath::lanczosWeight(s - static_cast<float>(i));
      const int clamped = i < 0 ? 0 : (i > limit - 1 ? limit - 1 : i);
      taps.offset[at] = static_cast<int32_t>(static_cast<uint32_t>(clamped) * stride);
    }
  }
  return taps;
}

// Padded-plane coordinate of the sample for window coordinate p: the offset from the image
// centre shrunk by the magnification, moved to the weave centre. Evaluated in double, rounded
// once.
float samplePosition(int p, float extent, float zoom, int32_t border, float centre) {
  const double offset = static_cast<double>(p) - static_cast<double>(extent) * 0.5;
  return static_cast<float>(offset / static_cast<double>(zoom) + static_cast<double>(border) +
                            static_cast<double>(centre));
}

float weaveCenter(float weave, float amplitude, float displacement, float extent) {
  return weave * amplitude * displacement + extent * 0.5f;
}

size_t weaveFrame(uint64_t frameIdx) {
  return static_cast<size_t>(frameIdx % kGateWeaveFrames);
}

}  // namespace

// The magnification keeps a margin of weave x amplitude pixels at every edge, more than any
// displacement of the tables, so every sample lies inside the image.
WeaveGeometry cpuWeaveGeometry(uint64_t frameIdx, float weave, float amplitudeX, float amplitudeY, float w,
                               float h) {
  const size_t f = weaveFrame(frameIdx);
  const float t = weave + weave;
  const float zoomY = h / (h - t * amplitudeY);
  const float zoomX = w / (w - t * amplitudeX);
  return {weaveCenter(weave, amplitudeX, gateWeaveX[f], w), weaveCenter(weave, amplitudeY, gateWeaveY[f], h),
          zoomY > zoomX ? zoomY : zoomX};
}

KernelWeaveGeometry kernelWeaveGeometry(uint64_t frameIdx, float weave, float amplitudeX, float amplitudeY,
                                        float w, float h) {
  const size_t f = weaveFrame(frameIdx);
  const float t = weave + weave;
  const float zoomX = (w - t * amplitudeX) / w;
  const float zoomY = (h - t * amplitudeY) / h;
  return {weaveCenter(weave, amplitudeX, gateWeaveX[f], w), weaveCenter(weave, amplitudeY, gateWeaveY[f], h),
          zoomX < zoomY ? zoomX : zoomY};
}

ProcessPixelInterpolate::ProcessPixelInterpolate(OFX::ImageEffect& effect, const Values& values)
    : OFX::ImageProcessor(effect), values_(values) {}

ProcessPixelInterpolate::~ProcessPixelInterpolate() = default;

void ProcessPixelInterpolate::multiThreadProcessImages(OfxRectI window) {
  if (window.x1 >= window.x2 || window.y1 >= window.y2) return;
  const PlanarPixel& src = values_.src;
  const PlanarPixel& dst = values_.dst;
  const float w = static_cast<float>(src.width - 2 * src.border);
  const float h = static_cast<float>(src.height - 2 * src.border);
  const WeaveGeometry g =
      cpuWeaveGeometry(values_.frameIdx, values_.weave, values_.amplitudeX, values_.amplitudeY, w, h);

  // A sample's column depends only on x and its row only on y: their taps are shared.
  const WeaveTaps columns = axisTaps(window.x1, window.x2, src.width, 1, [&](int x) {
    return samplePosition(x, w, g.zoom, src.border, g.xCenter);
  });
  const WeaveTaps rows = axisTaps(window.y1, window.y2, src.height, static_cast<uint32_t>(src.width),
                                  [&](int y) { return samplePosition(y, h, g.zoom, src.border, g.yCenter); });

  // Positions follow the window coordinates while stores are relative to the Source bounds;
  // both agree for the full-frame images the render works on.
  const OfxRectI rect = bufferRect(window, values_.srcBounds);
  const float* const planes[3] = {src.cpuPlane(0), src.cpuPlane(1), src.cpuPlane(2)};
  for (int y = rect.y1; y < rect.y2; ++y) {
    const auto row = static_cast<uint32_t>(y - rect.y1);
    float rowWeight[WeaveTaps::kTaps];
    uint32_t rowOffset[WeaveTaps::kTaps];
    for (int k = 0; k < WeaveTaps::kTaps; ++k) {
      rowWeight[k] = rows.weightOf(k, row);
      rowOffset[k] = static_cast<uint32_t>(rows.offsetOf(k, row));
    }
    const uint32_t start = dst.indexOf(static_cast<uint32_t>(rect.x1), static_cast<uint32_t>(y));
    float* const out[3] = {dst.cpuPlane(0) + start, dst.cpuPlane(1) + start, dst.cpuPlane(2) + start};
    HWY_DYNAMIC_DISPATCH(cpu::ResampleRow)(planes, out, columns, rowWeight, rowOffset);
  }
}

#endif  // HWY_ONCE
