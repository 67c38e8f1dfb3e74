// A binary with the OFX entry points whose plug-in is not an image effect.
#include "ExportOnePlugin.h"

namespace {

void setHost(OfxHost*) {}
OfxStatus mainEntry(const char*, const void*, OfxPropertySetHandle, OfxPropertySetHandle) {
  return kOfxStatOK;
}
OfxPlugin gPlugin = {"OfxOtherAPI", 1, "com.nolt.testhost.other", 1, 0, setHost, mainEntry};

}  // namespace

OfxPlugin* exportedPlugin() {
  return &gPlugin;
}
