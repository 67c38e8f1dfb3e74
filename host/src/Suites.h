// The suite tables the host hands out through fetchSuite.
#pragma once

#include "ofxImageEffect.h"

namespace testhost {

const OfxPropertySuiteV1& propertySuite();
const OfxImageEffectSuiteV1& imageEffectSuite();
const OfxParameterSuiteV1& parameterSuite();
const OfxMemorySuiteV1& memorySuite();
const OfxMultiThreadSuiteV1& multiThreadSuite();
const OfxMessageSuiteV1& messageSuite();

}  // namespace testhost
