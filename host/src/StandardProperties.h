// The properties a host defines on its objects before the plug-in sees them,
// with the defaults of the OFX image effect API.
#pragma once

#include <string>

#include "testhost/PropertySet.h"

namespace testhost {

void addHostProperties(PropertySet& props);
void addEffectDescriptorProperties(PropertySet& props, const std::string& bundlePath);
void addInstanceProperties(PropertySet& props, const std::string& context);
void addClipDescriptorProperties(PropertySet& props, const std::string& name);
void addClipInstanceProperties(PropertySet& props);
void addParamProperties(PropertySet& props, const std::string& type, const std::string& name);

}  // namespace testhost
