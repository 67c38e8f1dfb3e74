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

// The shared recipe of the five intensity parameters: range 0..1, default 1, step 0.1.
OFX::DoubleParamDescriptor* defineIntensityParam(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                                 const std::string& label, const std::string& hint);
