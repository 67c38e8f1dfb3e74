// A shared library without the OFX entry points; the host must refuse it.
#include "ofxCore.h"

extern "C" OfxExport int testhostNothingToSeeHere(void) {
  return 0;
}
