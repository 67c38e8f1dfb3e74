/*
 * Answers the host's actions on one effect instance. The constructor fetches clips and parameters
 * and fills the conversion tables, which setupAndProcess later reads for each frame. render checks
 * the Output format before handing over, and isIdentity lets the host pass the Source through when
 * the four intensities it tests are 0. Parameter and Source changes only re-enable controls.
 */
#include "RenderFilm.h"

RenderFilm::RenderFilm(OfxImageEffectHandle handle) : OFX::ImageEffect(handle) {
  OFX::Log::print("RenderFilm::RenderFilm");
  m_DstClip = fetchClip(kOfxImageEffectOutputClipName);
  m_SrcClip = fetchClip(kOfxImageEffectSimpleSourceClipName);
  m_NegStock = fetchChoiceParam("negStock");
  m_PrintStock = fetchChoiceParam("printStock");
  m_Detail = fetchDoubleParam("detail");
  m_Halation = fetchDoubleParam("halation");
  m_Grain = fetchDoubleParam("grain");
  m_Color = fetchDoubleParam("color");
  m_Weave = fetchDoubleParam("weave");
  m_ColorSpaceTransform = fetchChoiceParam("colorSpaceTransform");
  refreshParamState();
  fillDecodeLogLUT(decodeLogLUT.data());
  fillEncodeLogLUT(encodeLogLUT.data());
  buildConversionLuts(kessa3ToKessa4, kessa4ToKessa3, linToKessa4, kessa3ToLin);
}

RenderFilm::~RenderFilm() = default;

void RenderFilm::render(const OFX::RenderArguments& args) {
  // Depth first: the components of a non-float clip are never looked at.
  if (m_DstClip->getPixelDepth() == OFX::eBitDepthFloat &&
      m_DstClip->getPixelComponents() == OFX::ePixelComponentRGBA) {
    setupAndProcess(args);
    return;
  }
  OFX::throwSuiteStatusException(kOfxStatErrUnsupported);
}

bool RenderFilm::isIdentity(const OFX::IsIdentityArguments& args, OFX::Clip*& identityClip,
                            double& identityTime) {
  // Detail is left out because no stage reads it: sharpen and blur mix by the grain amount. Grain
  // at 0.2 with the rest at 0 therefore returns false at once.
  for (OFX::DoubleParam* amount : {m_Grain, m_Halation, m_Color, m_Weave}) {
    // A NaN compares unequal and so keeps the effect rendering.
    if (!(amount->getValueAtTime(args.time) == 0.0)) return false;
  }
  identityClip = m_SrcClip;
  identityTime = args.time;
  return true;
}

void RenderFilm::changedParam(const OFX::InstanceChangedArgs& /*args*/, const std::string& /*paramName*/) {
  refreshParamState();
}

void RenderFilm::changedClip(const OFX::InstanceChangedArgs& /*args*/, const std::string& clipName) {
  if (clipName == kOfxImageEffectSimpleSourceClipName) refreshParamState();
}

void RenderFilm::refreshParamState() {
  // The list type is spelled out because choice and double pointers share only a base class, so it
  // could not be deduced.
  for (OFX::Param* param : std::initializer_list<OFX::Param*>{m_Halation, m_Grain, m_Detail, m_NegStock,
                                                              m_Color, m_Weave, m_ColorSpaceTransform})
    param->setEnabled(true);
}
