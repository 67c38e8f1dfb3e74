// The host suites the plug-in fetched at load. Valid between the load and unload actions.
#pragma once

#include "ofxImageEffect.h"

namespace OFX {

struct HostSuites {
  OfxHost* host = nullptr;
  const OfxPropertySuiteV1* property = nullptr;
  const OfxImageEffectSuiteV1* imageEffect = nullptr;
  const OfxParameterSuiteV1* parameter = nullptr;
  const OfxMemorySuiteV1* memory = nullptr;
  const OfxMultiThreadSuiteV1* multiThread = nullptr;
  const OfxMessageSuiteV1* message = nullptr;
  // Taken when offered; the effect itself has no use for them yet.
  const void* interact = nullptr;
  const void* progress = nullptr;
  const void* timeLine = nullptr;
  const void* parametricParameter = nullptr;
};

const HostSuites& suites();

namespace Private {
void setHost(OfxHost* host);
// Fetches every suite; throws Exception::HostInadequate when a required one is missing.
void fetchSuites();
void releaseSuites();
}  // namespace Private

}  // namespace OFX
