#include "RenderFilm.h"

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
  OFX::Log::print("DONE");
}
