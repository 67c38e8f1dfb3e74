#pragma once

#include "ofxCore.h"

namespace testhost {

// An action that the plug-in did or left to the host's default went well.
inline bool succeeded(OfxStatus status) {
  return status == kOfxStatOK || status == kOfxStatReplyDefault;
}

}  // namespace testhost
