// One effect instance: its clips, parameters and colour conversion tables, and the actions the
// host sends it.
#pragma once

#include <array>

#include "ConversionTables.h"
#include "Lut1D.h"
#include "ofxsImageEffect.h"

class RenderFilm : public OFX::ImageEffect {
 public:
  explicit RenderFilm(OfxImageEffectHandle handle);
  ~RenderFilm() override;

  void render(const OFX::RenderArguments& args) override;
  bool isIdentity(const OFX::IsIdentityArguments& args, OFX::Clip*& identityClip,
                  double& identityTime) override;
  void changedParam(const OFX::InstanceChangedArgs& args, const std::string& paramName) override;
  void changedClip(const OFX::InstanceChangedArgs& args, const std::string& clipName) override;

  void refreshParamState();
  // Returns without an error when either clip yields no image; mismatched formats, unsupported
  // frames and failed device calls throw a suite status.
  void setupAndProcess(const OFX::RenderArguments& args);

 private:
  // Holds the state of a single frame; being nested, it can reach the private clips, parameters
  // and tables below.
  class Render;

  // The base class owns the clips and parameters, so these pointers are never deleted here.
  OFX::Clip* m_DstClip;
  OFX::Clip* m_SrcClip;
  OFX::ChoiceParam* m_NegStock;
  OFX::ChoiceParam* m_PrintStock;
  OFX::DoubleParam* m_Detail;
  OFX::DoubleParam* m_Halation;
  OFX::DoubleParam* m_Grain;
  OFX::DoubleParam* m_Color;
  OFX::DoubleParam* m_Weave;
  OFX::ChoiceParam* m_ColorSpaceTransform;
  std::array<float, kCodeIndexedEntries> decodeLogLUT;
  std::array<float, kLinRangeEntries> encodeLogLUT;
  // Stages receive these four by address, so they must stay unchanged while a render runs.
  Lut1D kessa3ToKessa4;
  Lut1D kessa4ToKessa3;
  Lut1D linToKessa4;
  Lut1D kessa3ToLin;
};
