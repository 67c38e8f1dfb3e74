/*
 * Holds the one table of host suites that the support code reaches through suites(). setHost must
 * come first, then fetchSuites, which fills the table and throws if a required suite is missing;
 * releaseSuites empties it again.
 */
#include "ofxsSuites.h"

#include <string>

#include "ofxsCore.h"

namespace OFX {

namespace {
HostSuites hostSuites;

const void* fetch(const char* name, int version) {
  // Without a host the result is null, which fetchRequired reports like a missing suite.
  return hostSuites.host ? hostSuites.host->fetchSuite(hostSuites.host->host, name, version) : nullptr;
}

template <typename Suite>
const Suite* fetchRequired(const char* name, int version) {
  const void* suite = fetch(name, version);
  if (!suite) throw Exception::HostInadequate(std::string("host lacks ") + name);
  return static_cast<const Suite*>(suite);
}

bool hostSupportsOverlays() {
  int value = 0;
  // Reads the host's own property set, so the property suite must already be in the table.
  const OfxStatus status =
      hostSuites.property->propGetInt(hostSuites.host->host, kOfxImageEffectPropSupportsOverlays, 0, &value);
  return status == kOfxStatOK && value != 0;
}
}  // namespace

const HostSuites& suites() {
  return hostSuites;
}

namespace Private {

void setHost(OfxHost* host) {
  hostSuites.host = host;
}

void fetchSuites() {
  // Fetched first because hostSupportsOverlays below needs it.
  hostSuites.property = fetchRequired<OfxPropertySuiteV1>(kOfxPropertySuite, 1);
  hostSuites.imageEffect = fetchRequired<OfxImageEffectSuiteV1>(kOfxImageEffectSuite, 1);
  hostSuites.parameter = fetchRequired<OfxParameterSuiteV1>(kOfxParameterSuite, 1);
  hostSuites.memory = fetchRequired<OfxMemorySuiteV1>(kOfxMemorySuite, 1);
  hostSuites.multiThread = fetchRequired<OfxMultiThreadSuiteV1>(kOfxMultiThreadSuite, 1);
  hostSuites.message = fetchRequired<OfxMessageSuiteV1>(kOfxMessageSuite, 1);
  // Required only of a host that says it supports overlays; the three suites after it may be null.
  hostSuites.interact = hostSupportsOverlays() ? fetchRequired<void>("OfxInteractSuite", 1) : nullptr;
  hostSuites.progress = fetch("OfxProgressSuite", 1);
  hostSuites.timeLine = fetch("OfxTimeLineSuite", 1);
  hostSuites.parametricParameter = fetch("OfxParametricParameterSuite", 1);
}

void releaseSuites() {
  OfxHost* host = hostSuites.host;
  hostSuites = HostSuites{};
  // The host pointer is kept, so fetchSuites can run again without another setHost.
  hostSuites.host = host;
}

}  // namespace Private

}  // namespace OFX
