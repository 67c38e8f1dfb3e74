/*
 * Builds the table of C functions through which a plug-in defines, finds, reads and sets its
 * parameters. The functions that do real work turn the handle back into a ParamSet or Param and
 * answer kOfxStatErrBadHandle when that gives null. Both getters meet in readValue and writeValue,
 * which choose the C type of the variadic argument from the parameter. Keyframes are not offered:
 * the calls that would create, copy or delete them report an error.
 */
#include <cstdarg>

#include "Suites.h"
#include "testhost/EffectNode.h"

namespace testhost {
namespace {

OfxStatus paramDefine(OfxParamSetHandle handle, const char* type, const char* name,
                      OfxPropertySetHandle* props) {
  ParamSet* set = ParamSet::fromHandle(handle);
  if (set == nullptr || type == nullptr || name == nullptr) return kOfxStatErrBadHandle;
  // A null from define is reported to the plug-in as a name that is already taken.
  Param* param = set->define(type, name);
  if (param == nullptr) return kOfxStatErrExists;
  if (props != nullptr) *props = param->props().handle();
  return kOfxStatOK;
}

OfxStatus paramGetHandle(OfxParamSetHandle handle, const char* name, OfxParamHandle* param,
                         OfxPropertySetHandle* props) {
  ParamSet* set = ParamSet::fromHandle(handle);
  if (set == nullptr || name == nullptr) return kOfxStatErrBadHandle;
  Param* found = set->find(name);
  if (found == nullptr) return kOfxStatErrUnknown;
  // Either output may be null when the caller wants just the other one.
  if (param != nullptr) *param = found->handle();
  if (props != nullptr) *props = found->props().handle();
  return kOfxStatOK;
}

OfxStatus paramSetGetPropertySet(OfxParamSetHandle handle, OfxPropertySetHandle* props) {
  ParamSet* set = ParamSet::fromHandle(handle);
  if (set == nullptr || props == nullptr) return kOfxStatErrBadHandle;
  *props = set->props().handle();
  return kOfxStatOK;
}

OfxStatus paramGetPropertySet(OfxParamHandle handle, OfxPropertySetHandle* props) {
  Param* param = Param::fromHandle(handle);
  if (param == nullptr || props == nullptr) return kOfxStatErrBadHandle;
  *props = param->props().handle();
  return kOfxStatOK;
}

// Writes the value through the pointer the parameter's type calls for.
OfxStatus writeValue(const Param& param, double value, va_list args) {
  // The caller's pointer must have the type read by va_arg, or the write hits memory of the wrong
  // size. An integer parameter drops the fraction, so 2.7 is written as 2.
  if (param.carriesDouble()) {
    *va_arg(args, double*) = value;
  } else if (param.carriesInt()) {
    *va_arg(args, int*) = static_cast<int>(value);
  } else {
    return kOfxStatErrUnsupported;
  }
  return kOfxStatOK;
}

// Reads at the host's current time when no time is given.
OfxStatus readValue(OfxParamHandle handle, const OfxTime* time, va_list args) {
  Param* param = Param::fromHandle(handle);
  if (param == nullptr) return kOfxStatErrBadHandle;
  return writeValue(*param, time != nullptr ? param->valueAt(*time) : param->currentValue(), args);
}

OfxStatus paramGetValue(OfxParamHandle handle, ...) {
  va_list args;
  va_start(args, handle);
  OfxStatus status = readValue(handle, nullptr, args);
  // va_end has to be in the function that called va_start, so readValue leaves it to its callers.
  va_end(args);
  return status;
}

OfxStatus paramGetValueAtTime(OfxParamHandle handle, OfxTime time, ...) {
  va_list args;
  va_start(args, time);
  OfxStatus status = readValue(handle, &time, args);
  va_end(args);
  return status;
}

OfxStatus paramSetValue(OfxParamHandle handle, ...) {
  Param* param = Param::fromHandle(handle);
  // Tested before va_start, so this return needs no va_end.
  if (param == nullptr) return kOfxStatErrBadHandle;
  va_list args;
  va_start(args, handle);
  OfxStatus status = kOfxStatOK;
  // Here the value itself is passed, not a pointer. Variadic arguments are promoted, a float to
  // double and a bool or short to int, so reading double and int is enough.
  if (param->carriesDouble()) {
    param->setConstant(va_arg(args, double));
  } else if (param->carriesInt()) {
    param->setConstant(va_arg(args, int));
  } else {
    status = kOfxStatErrUnsupported;
  }
  va_end(args);
  return status;
}

// Fills two slots of the table, the derivative and setting a value at a time. Both take a handle,
// a time and variadic arguments, so one function fits both.
OfxStatus paramUnsupported(OfxParamHandle, OfxTime, ...) {
  return kOfxStatErrUnsupported;
}
OfxStatus paramGetIntegral(OfxParamHandle, OfxTime, OfxTime, ...) {
  return kOfxStatErrUnsupported;
}

// Reports zero keys for a valid parameter, which is why paramGetKeyTime calls any index bad and
// paramGetKeyIndex finds no key.
OfxStatus paramGetNumKeys(OfxParamHandle handle, unsigned int* count) {
  if (Param::fromHandle(handle) == nullptr || count == nullptr) return kOfxStatErrBadHandle;
  *count = 0;
  return kOfxStatOK;
}

OfxStatus paramGetKeyTime(OfxParamHandle, unsigned int, OfxTime*) {
  return kOfxStatErrBadIndex;
}
OfxStatus paramGetKeyIndex(OfxParamHandle, OfxTime, int, int*) {
  return kOfxStatFailed;
}
OfxStatus paramDeleteKey(OfxParamHandle, OfxTime) {
  return kOfxStatErrUnsupported;
}
OfxStatus paramDeleteAllKeys(OfxParamHandle) {
  return kOfxStatErrUnsupported;
}
OfxStatus paramCopy(OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*) {
  return kOfxStatErrUnsupported;
}
// Edit blocks are accepted without effect, so a plug-in that brackets its changes can carry on.
OfxStatus paramEditBegin(OfxParamSetHandle, const char*) {
  return kOfxStatOK;
}
OfxStatus paramEditEnd(OfxParamSetHandle) {
  return kOfxStatOK;
}

// The entries are positional and must follow the member order of OfxParameterSuiteV1.
// paramGetValue and paramSetValue have the same signature, so the compiler would not notice if
// they were swapped.
const OfxParameterSuiteV1 kSuite = {
    paramDefine,         paramGetHandle,   paramSetGetPropertySet, paramGetPropertySet, paramGetValue,
    paramGetValueAtTime, paramUnsupported, paramGetIntegral,       paramSetValue,       paramUnsupported,
    paramGetNumKeys,     paramGetKeyTime,  paramGetKeyIndex,       paramDeleteKey,      paramDeleteAllKeys,
    paramCopy,           paramEditBegin,   paramEditEnd,
};

}  // namespace

const OfxParameterSuiteV1& parameterSuite() {
  return kSuite;
}

}  // namespace testhost
