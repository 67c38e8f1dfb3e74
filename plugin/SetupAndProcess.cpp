// One render of the film look: the Source image through detail, halation, grain, gate weave and
// the print look into the Output image.
#include <cmath>

#include "DeviceFailures.h"
#include "FilmLookConfig.h"
#include "IoSpace.h"
#include "IoSpaceTables.h"
#include "LutLookup.h"
#include "NOLTfpeFactory.h"
#include "PlanarPixel.h"
#include "PlanarPixelOpenCl.h"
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

#ifdef EMULSIA_WITH_CUDA
#include "PlanarPixelCuda.h"
#endif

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

// The GPU paths write the Output as rows of packed pixels from its first pixel, a row as wide as the
// render window: they render whole frames only.
void requireWholeFrameOnGpu(const OFX::RenderArguments& args, const OFX::Image& dst) {
  if (OFX::backendOf(args) != OFX::Backend::CPU && !sameRect(args.renderWindow, dst.getBounds()))
    OFX::throwSuiteStatusException(kOfxStatErrUnsupported);
}

// The back ends this build has: the CPU and OpenCL always, CUDA when it was built with it.
bool backendBuilt(OFX::Backend backend) {
#ifdef EMULSIA_WITH_CUDA
  if (backend == OFX::Backend::CUDA) return true;
#endif
  return backend == OFX::Backend::CPU || backend == OFX::Backend::OpenCL;
}

const char* allocationLine(OFX::Backend backend) {
  switch (backend) {
    case OFX::Backend::OpenCL:
      return "Alloc PlanarPixelOpenCL";
    case OFX::Backend::CUDA:
      return "Alloc PlanarPixelCuda";
    default:
      return "Alloc PlanarPixelCPU";
  }
}

std::array<float, 3> firstThree(const std::vector<float>& values) {
  return {values[0], values[1], values[2]};
}

}  // namespace

class RenderFilm::Render {
 public:
  Render(RenderFilm& effect, const OFX::RenderArguments& args, OFX::Image& src, OFX::Image& dst)
      : effect_(effect), args_(args), src_(src), dst_(dst), srcBounds_(src.getBounds()) {}

  void run();

 private:
  // The parameter's value held to its declared range, as the stages take it.
  double amountOf(OFX::DoubleParam* param) const { return legalIntensity(param->getValueAtTime(args_.time)); }
  float amount(OFX::DoubleParam* param) const { return static_cast<float>(amountOf(param)); }
  // Asks the host at the start of a step, until it has once answered true: from then on no step
  // runs, since each would read planes that the aborted one left unwritten.
  bool aborted();
  // Runs the stage over the window unless the render was aborted, and ends the render when the
  // stage saw an abort. The planar stages take the whole frame, whatever the render window: their
  // filters, noise and weave read a kernel's reach beyond any window, all of which must hold the
  // frame. Only the steps that write the Output keep to the render window.
  void runStage(OFX::ImageProcessor& stage, const OfxRectI& window);
  // The table a stage reads: one of the instance's, or `local` made for the stage.
  const Lut1D& table(TableChoice choice, Lut1D& local) const;

  void allocateBuffers();
  std::unique_ptr<PlanarPixel> allocate(const OfxRectI& bounds) const;
  // One ProcessRGBAFilter: the kernels over input into output, mixed by the parameter's amount.
  void filter(const PerChannel& kernels, uint16_t length, const PlanarPixel& input, const PlanarPixel& output,
              OFX::DoubleParam* mix);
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
  IoSpaceTables tables_{};
  WorkingBuffers buffers_;
  bool abortSeen_ = false;
};

void RenderFilm::Render::run() {
  OFX::Log::print("zeroRect = %d/%d %d/%d", 0, 0, widthOf(srcBounds_), heightOf(srcBounds_));
  frame_ = frameIndexOf(args_.time);
  OFX::Log::print("frame = %d", static_cast<int>(frame_));
  const int negStock = effect_.m_NegStock->getValueAtTime(args_.time);
  const int printStock = effect_.m_PrintStock->getValueAtTime(args_.time);
  const int colorSpaceTransform = effect_.m_ColorSpaceTransform->getValueAtTime(args_.time);
  assembleFilmLookConfig(config_, segments_, negStock, printStock, colorSpaceTransform, widthOf(srcBounds_));
  tables_ = ioSpaceTablesOf(config_.colorSpaceTransform);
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

bool RenderFilm::Render::aborted() {
  if (!abortSeen_) abortSeen_ = effect_.abort();
  return abortSeen_;
}

void RenderFilm::Render::runStage(OFX::ImageProcessor& stage, const OfxRectI& window) {
  if (abortSeen_) return;
  stage.setRenderWindow(window);
  stage.setGPURenderArgs(args_);
  stage.process();
  if (stage.abortSeen()) abortSeen_ = true;
}

const Lut1D& RenderFilm::Render::table(TableChoice choice, Lut1D& local) const {
  switch (choice) {
    case TableChoice::EncodeLogCopy:
      local = Lut1D{{effect_.encodeLogLUT.begin(), effect_.encodeLogLUT.end()}, true, false};
      return local;
    case TableChoice::DecodeLogCopy:
      local = Lut1D{{effect_.decodeLogLUT.begin(), effect_.decodeLogLUT.end()}, false, false};
      return local;
    case TableChoice::Kessa3ToKessa4:
      return effect_.kessa3ToKessa4;
    case TableChoice::Kessa4ToKessa3:
      return effect_.kessa4ToKessa3;
    case TableChoice::LinToKessa4:
      return effect_.linToKessa4;
    case TableChoice::Kessa3ToLin:
      return effect_.kessa3ToLin;
    case TableChoice::Bypass:
      break;
  }
  local = bypassLut();
  return local;
}

std::unique_ptr<PlanarPixel> RenderFilm::Render::allocate(const OfxRectI& bounds) const {
  if (OFX::backendOf(args_) == OFX::Backend::OpenCL)
    return PlanarPixelOpenCl::create(static_cast<cl_command_queue>(args_.pOpenCLCmdQ), widthOf(bounds),
                                     heightOf(bounds));
#ifdef EMULSIA_WITH_CUDA
  if (OFX::backendOf(args_) == OFX::Backend::CUDA)
    return std::make_unique<PlanarPixelCuda>(static_cast<cudaStream_t>(args_.pCudaStream), widthOf(bounds),
                                             heightOf(bounds));
#endif
  return PlanarPixelCPU::create(effect_, widthOf(bounds), heightOf(bounds), config_.detailKernelLength >> 1);
}

void RenderFilm::Render::allocateBuffers() {
  OFX::Log::print(allocationLine(OFX::backendOf(args_)));
  buffers_.a = allocate(srcBounds_);
  buffers_.b = allocate(dst_.getBounds());
  buffers_.c = allocate(dst_.getBounds());
  buffers_.d = allocate(dst_.getBounds());
}

void RenderFilm::Render::convertToPlanar() {
  OFX::Log::print("ProcessConvertToPlanar");
  if (aborted()) return;
  ProcessConvertToPlanar stage(
      effect_, {.srcImage = &src_,
                .dst = *buffers_.a,
                .inputTop = pixelmath::ioInputTop(isLinearSpace(config_.colorSpaceTransform))});
  runStage(stage, srcBounds_);
}

void RenderFilm::Render::detailSharpen() {
  OFX::Log::print("detail - sharpen");
  OFX::Log::print("filmLookConfig.detailKernelLength: %d", config_.detailKernelLength);
  if (aborted()) return;
  Lut1D local;
  const std::array<float, 3> scalar = firstThree(config_.detailSharpScalar);
  ProcessRGBAFilterSharpen stage(effect_,
                                 {.kernels = tapsOf(config_.detailSharpKernels, config_.detailKernelLength),
                                  .detailSharpScalar = {scalar[0], scalar[1], scalar[2]},
                                  .decodeLogLUT = effect_.decodeLogLUT.data(),
                                  .inputLut = &table(tables_.sharpenInput, local),
                                  .input = *buffers_.a,
                                  .output = *buffers_.b,
                                  .temp = *buffers_.d,
                                  .srcBounds = srcBounds_,
                                  .mix = amount(effect_.m_Grain)});
  runStage(stage, srcBounds_);
}

void RenderFilm::Render::filter(const PerChannel& kernels, uint16_t length, const PlanarPixel& input,
                                const PlanarPixel& output, OFX::DoubleParam* mix) {
  ProcessRGBAFilter stage(effect_, {.kernels = tapsOf(kernels, length),
                                    .input = input,
                                    .output = output,
                                    .temp = *buffers_.d,
                                    .srcBounds = srcBounds_,
                                    .mix = amount(mix)});
  runStage(stage, srcBounds_);
}

void RenderFilm::Render::detailBlur() {
  OFX::Log::print("detail - blur");
  if (aborted()) return;
  filter(config_.detailBlurKernels, config_.detailKernelLength, *buffers_.b, *buffers_.c, effect_.m_Grain);
}

void RenderFilm::Render::halation() {
  OFX::Log::print("filmLookConfig.halationKernelLength: %d", config_.halationKernelLength);
  OFX::Log::print("halation");
  if (aborted()) return;
  filter(config_.halationKernels, config_.halationKernelLength, *buffers_.c, *buffers_.b, effect_.m_Halation);
  const std::array<float, 3> gain = firstThree(config_.halationGain);
  ProcessRGBAGain stage(effect_, {.gain = {gain[0], gain[1], gain[2]},
                                  .encodeLogLUT = effect_.encodeLogLUT.data(),
                                  .blur = *buffers_.b,
                                  .target = *buffers_.c,
                                  .srcBounds = srcBounds_,
                                  .mix = amount(effect_.m_Halation)});
  runStage(stage, srcBounds_);
}

void RenderFilm::Render::grain() {
  OFX::Log::print("grain");
  if (aborted()) return;
  const PerChannel& slope = segments_.slope;
  const PerChannel& intercept = segments_.intercept;
  const std::array<float, 3>& m = config_.meanIntraCorrelation;
  {
    ProcessDrivingNoise noise(effect_,
                              {.domain = config_.grainAxis.data(),
                               .domainSize = static_cast<int>(config_.grainAxis.size()),
                               .slope = {slope[0].data(), slope[1].data(), slope[2].data()},
                               .intercept = {intercept[0].data(), intercept[1].data(), intercept[2].data()},
                               .meanIntraCorrelation = {{m[0], m[1], m[2]}},
                               .driving = *buffers_.c,
                               .noise = *buffers_.d,
                               .frameIdx = frame_,
                               .srcBounds = srcBounds_});
    runStage(noise, srcBounds_);
  }
  ProcessFilterNoise filter(effect_,
                            {.kernels = tapsOf(config_.grainFilterKernels, config_.grainFilterKernelLength),
                             .noise = *buffers_.d,
                             .temp = *buffers_.b,
                             .target = *buffers_.c,
                             .srcBounds = srcBounds_,
                             .mix = amount(effect_.m_Grain)});
  runStage(filter, srcBounds_);
}

void RenderFilm::Render::convertToInterleaved() {
  OFX::Log::print("convert dst to interleaved");
  if (aborted()) return;
  const double weave = amountOf(effect_.m_Weave);
  const PlanarPixel* finalPlanes = buffers_.c.get();
  if (weave > 0.0) {
    ProcessPixelInterpolate stage(effect_, {.src = *buffers_.c,
                                            .dst = *buffers_.d,
                                            .frameIdx = frame_,
                                            .weave = static_cast<float>(weave),
                                            .amplitudeX = 1.0f,
                                            .amplitudeY = 1.0f,
                                            .srcBounds = srcBounds_});
    runStage(stage, srcBounds_);
    finalPlanes = buffers_.d.get();
  }
  ProcessConvertFromPlanarAlpha stage(effect_, {.src = *finalPlanes, .dstImage = &dst_, .alphaImage = &src_});
  runStage(stage, args_.renderWindow);
}

void RenderFilm::Render::printLook() {
  OFX::Log::print("Color");
  if (aborted()) return;
  OFX::Log::print("filmLookConfig.printLook.size() = %d", static_cast<int>(config_.printLook.size()));
  Lut1D localInput;
  Lut1D localOutput;
  // The table's triples are packed floats, which is how every back end reads them.
  Process3DLUT stage(effect_, {.lut3d = reinterpret_cast<const float*>(config_.printLook.data()),
                               .lutSize = config_.lutSize,
                               .dstImage = &dst_,
                               .mix = amount(effect_.m_Color),
                               .lut1d = &table(tables_.lookOutput, localOutput),
                               .lut1din = &table(tables_.lookInput, localInput)});
  runStage(stage, args_.renderWindow);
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
  // A back end this build lacks (and Metal, which the effect does not declare) is refused rather
  // than handing device memory to the CPU paths.
  if (!backendBuilt(OFX::backendOf(args))) OFX::throwSuiteStatusException(kOfxStatErrUnsupported);
  requireFullFrames(*src, *dst, args.renderWindow);
  requireWholeFrameOnGpu(args, *dst);
  const DeviceFailureWatch failures;
  Render(*this, args, *src, *dst).run();
  // The render went on past a failed device call, as a host expects; its frame is not good.
  if (failures.anyFailed()) OFX::throwSuiteStatusException(kOfxStatFailed);
}
