// The one effect of the library: its factory, description and parameters.
#pragma once

#include "ofxsImageEffect.h"

class NOLTfpeFactory : public OFX::PluginFactoryHelper<NOLTfpeFactory> {
 public:
  NOLTfpeFactory(const std::string& id, unsigned int major, unsigned int minor)
      : OFX::PluginFactoryHelper<NOLTfpeFactory>(id, major, minor) {}

  void describe(OFX::ImageEffectDescriptor& desc) override;
  void describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum context) override;
  OFX::ImageEffect* createInstance(OfxImageEffectHandle handle, OFX::ContextEnum context) override;
};

// The declared range of every intensity parameter.
constexpr double kIntensityMin = 0.0;
constexpr double kIntensityMax = 1.0;

// The shared recipe of the five intensity parameters: the range above, default 1, step 0.1.
OFX::DoubleParamDescriptor* defineIntensityParam(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                                 const std::string& label, const std::string& hint);

// An intensity as the render uses it: held to the declared range, which not every host enforces;
// a value that is not a number carries no intent and counts as 0, the amount that does nothing.
double legalIntensity(double value);
