// One render of the film look: the Source image through detail, halation, grain, gate weave and
// the print look into the Output image.
#include <cmath>

#include "FilmLookConfig.h"
#include "PlanarPixel.h"
#include "Process3DLUT.h"
#include "ProcessConvertFromPlanarAlpha.h"
#include "ProcessConvertToPlanar.h"
#include "ProcessDrivingNoise.h"
#include "ProcessFilterNoise.h"
#include "ProcessPixelInterpolate.h"
#include "ProcessRGBAFilter.h"
#include "ProcessRGBAFilterSharpen.h"
#include "ProcessRGBAGain.h"
#include "RenderFilm.h"

namespace {

// The four working buffers of a render. They are released D, B, C, A, also when an exception
// leaves the render half-way.
struct WorkingBuffers {
  std::unique_ptr<PlanarPixel> a, b, c, d;
  ~WorkingBuffers() {
    d.reset();
    b.reset();
    c.reset();
    a.reset();
  }
};

uint64_t frameIndexOf(double time) {
  // Truncation toward zero, negative frames wrapping modulo 2^64; times no frame can have give 0.
  if (!(std::fabs(time) < 9.2e18)) return 0;
  return static_cast<uint64_t>(static_cast<int64_t>(time));
}

int widthOf(const OfxRectI& r) {
  return r.x2 - r.x1;
}
int heightOf(const OfxRectI& r) {
  return r.y2 - r.y1;
}

bool sameRect(const OfxRectI& a, const OfxRectI& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// The stages address images and planes with one set of full-frame coordinates from (0, 0);
// anything else would send them outside the buffers, so it is refused before any is made.
void requireFullFrames(const OFX::Image& src, const OFX::Image& dst, const OfxRectI& window) {
  const OfxRectI& bounds = src.getBounds();
  if (bounds.x1 != 0 || bounds.y1 != 0 || !sameRect(bounds, dst.getBounds()) ||
      !OFX::rectContains(bounds, window))
    OFX::throwSuiteStatusException(kOfxStatErrUnsupported);
}

void runStage(OFX::ImageProcessor& stage, const OFX::RenderArguments& args) {
  stage.setRenderWindow(args.renderWindow);
  stage.setGPURenderArgs(args);
  stage.process();
}

}  // namespace

class RenderFilm::Render {
 public:
  Render(RenderFilm& effect, const OFX::RenderArguments& args, OFX::Image& src, OFX::Image& dst)
      : effect_(effect), args_(args), src_(src), dst_(dst), srcBounds_(src.getBounds()) {}

  void run();

 private:
  bool cpu() const { return !args_.isEnabledOpenCLRender && !args_.isEnabledCudaRender; }
  float amount(OFX::DoubleParam* param) const {
    return static_cast<float>(param->getValueAtTime(args_.time));
  }
  bool aborted() const { return effect_.abort(); }

  void allocateBuffers();
  std::unique_ptr<PlanarPixel> allocate(const OfxRectI& bounds) const;
  void convertToPlanar();
  void detailSharpen();
  void detailBlur();
  void halation();
  void grain();
  void convertToInterleaved();
  void printLook();

  RenderFilm& effect_;
  const OFX::RenderArguments& args_;
  OFX::Image& src_;
  OFX::Image& dst_;
  const OfxRectI srcBounds_;
  uint64_t frame_ = 0;
  FilmLookConfig config_;
  GrainSegments segments_;
  WorkingBuffers buffers_;
};

void RenderFilm::Render::run() {
  OFX::Log::print("zeroRect = %d/%d %d/%d", 0, 0, widthOf(srcBounds_), heightOf(srcBounds_));
  frame_ = frameIndexOf(args_.time);
  OFX::Log::print("frame = %d", static_cast<int>(frame_));
  const int negStock = effect_.m_NegStock->getValueAtTime(args_.time);
  const int printStock = effect_.m_PrintStock->getValueAtTime(args_.time);
  const int colorSpaceTransform = effect_.m_ColorSpaceTransform->getValueAtTime(args_.time);
  assembleFilmLookConfig(config_, segments_, negStock, printStock, colorSpaceTransform, widthOf(srcBounds_));
  allocateBuffers();
  convertToPlanar();
  detailSharpen();
  detailBlur();
  halation();
  grain();
  convertToInterleaved();
  printLook();
  OFX::Log::print("DONE");
}

std::unique_ptr<PlanarPixel> RenderFilm::Render::allocate(const OfxRectI& bounds) const {
  return PlanarPixelCPU::create(effect_, widthOf(bounds), heightOf(bounds), config_.detailKernelLength >> 1);
}

void RenderFilm::Render::allocateBuffers() {
  OFX::Log::print("Alloc PlanarPixelCPU");
  buffers_.a = allocate(srcBounds_);
  buffers_.b = allocate(dst_.getBounds());
  buffers_.c = allocate(dst_.getBounds());
  buffers_.d = allocate(dst_.getBounds());
}

void RenderFilm::Render::convertToPlanar() {
  OFX::Log::print("ProcessConvertToPlanar");
  if (aborted()) return;
  ProcessConvertToPlanar stage(effect_);
  stage.srcImage = &src_;
  stage.dst = *buffers_.a;
  runStage(stage, args_);
  if (cpu()) buffers_.a->extendEdges();
}

void RenderFilm::Render::detailSharpen() {
  OFX::Log::print("detail - sharpen");
  OFX::Log::print("filmLookConfig.detailKernelLength: %d", config_.detailKernelLength);
  if (aborted()) return;
  Lut1D local = bypassLut();
  const Lut1D* inputLut = &local;
  switch (config_.colorSpaceTransform) {
    case 1:
      local =
          Lut1D{std::vector<float>(effect_.encodeLogLUT.begin(), effect_.encodeLogLUT.end()), true, false};
      break;
    case 2:
      inputLut = &effect_.kessa3ToKessa4;
      break;
    case 3:
      inputLut = &effect_.linToKessa4;
      break;
    default:
      break;
  }
  ProcessRGBAFilterSharpen stage(effect_, config_.detailSharpKernels, config_.detailSharpScalar,
                                 config_.detailKernelLength, *buffers_.a, *buffers_.b, *buffers_.d,
                                 &srcBounds_, effect_.decodeLogLUT.data(), inputLut);
  if (cpu()) buffers_.d->fillBorderColumns(*buffers_.a);
  stage.setMix(amount(effect_.m_Grain));
  runStage(stage, args_);
  if (cpu()) buffers_.b->extendEdges();
}

void RenderFilm::Render::detailBlur() {
  OFX::Log::print("detail - blur");
  if (aborted()) return;
  ProcessRGBAFilter stage(effect_, config_.detailBlurKernels, config_.detailKernelLength, *buffers_.b,
                          *buffers_.c, *buffers_.d, &srcBounds_);
  if (cpu()) buffers_.d->fillBorderColumns(*buffers_.b);
  stage.setMix(amount(effect_.m_Grain));
  runStage(stage, args_);
  if (cpu()) buffers_.c->extendEdges();
}

void RenderFilm::Render::halation() {
  OFX::Log::print("filmLookConfig.halationKernelLength: %d", config_.halationKernelLength);
  OFX::Log::print("halation");
  if (aborted()) return;
  {
    ProcessRGBAFilter blur(effect_, config_.halationKernels, config_.halationKernelLength, *buffers_.c,
                           *buffers_.b, *buffers_.d, &srcBounds_);
    if (cpu()) buffers_.d->fillBorderColumns(*buffers_.c);
    blur.setMix(amount(effect_.m_Halation));
    runStage(blur, args_);
  }
  ProcessRGBAGain gain(effect_);
  gain.gain = config_.halationGain;
  gain.encodeLogLUT = effect_.encodeLogLUT.data();
  gain.blur = *buffers_.b;
  gain.target = *buffers_.c;
  gain.srcBounds = srcBounds_;
  gain.mix = amount(effect_.m_Halation);
  runStage(gain, args_);
  if (cpu()) buffers_.c->extendEdges();
}

void RenderFilm::Render::grain() {
  OFX::Log::print("grain");
  if (aborted()) return;
  const MeanIntraCorrelation correlation{
      {config_.meanIntraCorrelation[0], config_.meanIntraCorrelation[1], config_.meanIntraCorrelation[2]}};
  {
    ProcessDrivingNoise noise(effect_, config_.grainAxis, segments_.slope, segments_.intercept, correlation,
                              *buffers_.c, *buffers_.d, frame_, srcBounds_);
    runStage(noise, args_);
  }
  if (cpu()) {
    buffers_.d->extendEdges();
    buffers_.b->fillBorderColumns(*buffers_.d);
  }
  ProcessFilterNoise filter(effect_, config_.grainFilterKernels, *buffers_.d, *buffers_.b, *buffers_.c,
                            srcBounds_);
  filter.setMix(amount(effect_.m_Grain));
  runStage(filter, args_);
}

void RenderFilm::Render::convertToInterleaved() {
  OFX::Log::print("convert dst to interleaved");
  if (aborted()) return;
  const double weave = effect_.m_Weave->getValueAtTime(args_.time);
  const PlanarPixel* finalPlanes = buffers_.c.get();
  if (weave > 0.0) {
    ProcessPixelInterpolate stage(effect_, *buffers_.c, *buffers_.d, frame_, static_cast<float>(weave), 1.0f,
                                  1.0f, srcBounds_);
    runStage(stage, args_);
    finalPlanes = buffers_.d.get();
  }
  ProcessConvertFromPlanarAlpha stage(effect_, *finalPlanes, &dst_, &src_);
  runStage(stage, args_);
}

void RenderFilm::Render::printLook() {
  OFX::Log::print("Color");
  if (aborted()) return;
  OFX::Log::print("filmLookConfig.printLook.size() = %d", static_cast<int>(config_.printLook.size()));
  Lut1D bypass = bypassLut();
  Lut1D decodeCopy = bypassLut();
  const Lut1D* input = &bypass;
  const Lut1D* output = &bypass;
  switch (config_.colorSpaceTransform) {
    case 1:
      decodeCopy =
          Lut1D{std::vector<float>(effect_.decodeLogLUT.begin(), effect_.decodeLogLUT.end()), false, false};
      output = &decodeCopy;
      break;
    case 2:
      input = &effect_.kessa4ToKessa3;
      break;
    case 3:
      input = &effect_.kessa4ToKessa3;
      output = &effect_.kessa3ToLin;
      break;
    default:
      break;
  }
  Process3DLUT stage(effect_, config_.printLook, config_.lutSize, dst_, amount(effect_.m_Color), *output,
                     *input);
  runStage(stage, args_);
}

void RenderFilm::setupAndProcess(const OFX::RenderArguments& args) {
  OFX::Log::print("RenderFilm::setupAndProcess");
  std::unique_ptr<OFX::Image> dst = m_DstClip->fetchImage(args.time);
  if (!dst) {
    OFX::Log::print("m_DstClip INVALID");
    return;
  }
  OFX::Log::print("dstBitDepth = %d", dst->getPixelDepth());
  OFX::Log::print("dstComponents = %d", dst->getPixelComponents());
  std::unique_ptr<OFX::Image> src = m_SrcClip->fetchImage(args.time);
  if (!src) {
    OFX::Log::print("m_SrcClip INVALID");
    return;
  }
  OFX::Log::print("srcBitDepth = %d", src->getPixelDepth());
  OFX::Log::print("srcComponents = %d", src->getPixelComponents());
  if (src->getPixelDepth() != dst->getPixelDepth() ||
      src->getPixelComponents() != dst->getPixelComponents()) {
    OFX::Log::print("(srcBitDepth != dstBitDepth) || (srcComponents != dstComponents) !!!)");
    OFX::throwSuiteStatusException(kOfxStatErrValue);
  }
  // The GPU back ends are not part of this build: refuse such a request rather than hand device
  // memory to the CPU paths.
  if (args.isEnabledOpenCLRender || args.isEnabledCudaRender || args.isEnabledMetalRender)
    OFX::throwSuiteStatusException(kOfxStatErrUnsupported);
  requireFullFrames(*src, *dst, args.renderWindow);
  Render(*this, args, *src, *dst).run();
}
