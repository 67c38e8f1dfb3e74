/*
 * Forwards parameter settings and value reads to the host. Descriptor setters and setEnabled write
 * straight into the parameter's property set, where a refusal throws from the property layer.
 * Value reads go through the parameter suite instead, and checkParamStatus turns their status into
 * an exception. Nothing is cached here, so each read asks the host again.
 */
#include "ofxsParam.h"

#include "ofxsSuites.h"

namespace OFX {

namespace {
const char* doubleTypeName(DoubleTypeEnum type) {
  switch (type) {
    case eDoubleTypeAngle:
      return kOfxParamDoubleTypeAngle;
    case eDoubleTypeScale:
      return kOfxParamDoubleTypeScale;
    case eDoubleTypeTime:
      return kOfxParamDoubleTypeTime;
    case eDoubleTypeAbsoluteTime:
      return kOfxParamDoubleTypeAbsoluteTime;
    case eDoubleTypePlain:
      break;
  }
  // Reached by the plain type and by a value outside the enumeration, so the host is given a valid
  // type name in both cases.
  return kOfxParamDoubleTypePlain;
}

void checkParamStatus(OfxStatus status) {
  if (status != kOfxStatOK) throwSuiteStatusException(status);
}
}  // namespace

void ParamDescriptor::setLabel(const std::string& label) {
  props_.propSetString(kOfxPropLabel, label);
}

void ParamDescriptor::setLabels(const std::string& label, const std::string& shortLabel,
                                const std::string& longLabel) {
  // The three writes are separate: if the host refuses a later one, the earlier labels stay set.
  props_.propSetString(kOfxPropLabel, label);
  props_.propSetString(kOfxPropShortLabel, shortLabel);
  props_.propSetString(kOfxPropLongLabel, longLabel);
}

void ParamDescriptor::setScriptName(const std::string& name) {
  props_.propSetString(kOfxParamPropScriptName, name);
}

void ParamDescriptor::setHint(const std::string& hint) {
  props_.propSetString(kOfxParamPropHint, hint);
}

void ParamDescriptor::setIsSecret(bool secret) {
  props_.propSetInt(kOfxParamPropSecret, secret ? 1 : 0);
}

void DoubleParamDescriptor::setDefault(double value) {
  getPropertySet().propSetDouble(kOfxParamPropDefault, value);
}

void DoubleParamDescriptor::setRange(double min, double max) {
  // No check that min is at most max is made here; the caller must pass them in order.
  getPropertySet().propSetDouble(kOfxParamPropMin, min);
  getPropertySet().propSetDouble(kOfxParamPropMax, max);
}

void DoubleParamDescriptor::setDisplayRange(double min, double max) {
  getPropertySet().propSetDouble(kOfxParamPropDisplayMin, min);
  getPropertySet().propSetDouble(kOfxParamPropDisplayMax, max);
}

void DoubleParamDescriptor::setIncrement(double increment) {
  getPropertySet().propSetDouble(kOfxParamPropIncrement, increment);
}

void DoubleParamDescriptor::setDoubleType(DoubleTypeEnum type) {
  getPropertySet().propSetString(kOfxParamPropDoubleType, doubleTypeName(type));
}

void ChoiceParamDescriptor::appendOption(const std::string& option) {
  getPropertySet().propAppendString(kOfxParamPropChoiceOption, option);
}

void ChoiceParamDescriptor::setDefault(int value) {
  // The value is a zero-based index into the options in the order appendOption added them: after
  // "A", "B" and "C", 1 selects "B".
  getPropertySet().propSetInt(kOfxParamPropDefault, value);
}

void PageParamDescriptor::addChild(const ParamDescriptor& child) {
  // The page refers to its child by name, so the name held by the descriptor must be the one the
  // host knows the parameter by.
  getPropertySet().propAppendString(kOfxParamPropPageChild, child.getName());
}

void Param::setEnabled(bool enabled) {
  props_.propSetInt(kOfxParamPropEnabled, enabled ? 1 : 0);
}

void DoubleParam::getValueAtTime(double time, double& value) const {
  // The suite function is variadic, so the compiler can't check the pointer: it must be a double*
  // for a double parameter, and an int* in the choice version below.
  checkParamStatus(suites().parameter->paramGetValueAtTime(handle(), time, &value));
}

double DoubleParam::getValueAtTime(double time) const {
  double value = 0.0;
  // A refused read throws, so the initial 0.0 is not handed back as if it were a value.
  getValueAtTime(time, value);
  return value;
}

void ChoiceParam::getValueAtTime(double time, int& value) const {
  checkParamStatus(suites().parameter->paramGetValueAtTime(handle(), time, &value));
}

int ChoiceParam::getValueAtTime(double time) const {
  int value = 0;
  getValueAtTime(time, value);
  return value;
}

}  // namespace OFX
