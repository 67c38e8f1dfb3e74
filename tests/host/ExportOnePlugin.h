// The two OFX entry points of a test binary that holds one plug-in, the one
// the including file returns from exportedPlugin(). Include it once per binary.
#pragma once

#include "ofxCore.h"

OfxPlugin* exportedPlugin();

extern "C" {
OfxExport int OfxGetNumberOfPlugins(void) {
  return 1;
}
OfxExport OfxPlugin* OfxGetPlugin(int nth) {
  return nth == 0 ? exportedPlugin() : nullptr;
}
}
