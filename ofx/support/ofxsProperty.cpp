/*
 * Wraps the host's C property suite in typed calls that throw. Each setter and getter passes the
 * stored handle, the property name and an index to the suite, then gives the status to check,
 * which either raises the matching exception or ignores it as the caller asked. The suites must
 * have been fetched first, since the property suite pointer is used without a test.
 */
#include "ofxsProperty.h"

#include "ofxsSuites.h"

namespace OFX {

void throwOnPropertyStatus(OfxStatus status, const char* name) {
  switch (status) {
    case kOfxStatOK:
      return;
    case kOfxStatErrUnknown:
      throw Exception::PropertyUnknownToHost(name);
    case kOfxStatErrValue:
      throw Exception::PropertyValueIllegalToHost(name);
    default:
      // Any other status keeps its code in the exception, with the property name added to the
      // text.
      throw Exception::Suite(status, std::string("property ") + name);
  }
}

namespace {
// With throwOnFailure false the status is dropped: a setter's caller learns nothing of the
// refusal, and a getter's caller can't tell it from a real zero value.
void check(OfxStatus status, const char* name, bool throwOnFailure) {
  if (throwOnFailure) throwOnPropertyStatus(status, name);
}
}  // namespace

void PropertySet::propSetString(const char* name, const std::string& value, int index, bool throwOnFailure) {
  check(suites().property->propSetString(handle_, name, index, value.c_str()), name, throwOnFailure);
}

void PropertySet::propSetInt(const char* name, int value, int index, bool throwOnFailure) {
  check(suites().property->propSetInt(handle_, name, index, value), name, throwOnFailure);
}

void PropertySet::propSetDouble(const char* name, double value, int index, bool throwOnFailure) {
  check(suites().property->propSetDouble(handle_, name, index, value), name, throwOnFailure);
}

void PropertySet::propSetPointer(const char* name, void* value, int index, bool throwOnFailure) {
  check(suites().property->propSetPointer(handle_, name, index, value), name, throwOnFailure);
}

std::string PropertySet::propGetString(const char* name, int index, bool throwOnFailure) const {
  char* value = nullptr;
  const OfxStatus status = suites().property->propGetString(handle_, name, index, &value);
  check(status, name, throwOnFailure);
  // The status is tested again because check lets a failure pass when throwOnFailure is false. The
  // host owns the characters, so they are copied into a string; a null pointer gives an empty one.
  return status == kOfxStatOK && value ? std::string(value) : std::string();
}

int PropertySet::propGetInt(const char* name, int index, bool throwOnFailure) const {
  int value = 0;
  const OfxStatus status = suites().property->propGetInt(handle_, name, index, &value);
  check(status, name, throwOnFailure);
  return status == kOfxStatOK ? value : 0;
}

double PropertySet::propGetDouble(const char* name, int index, bool throwOnFailure) const {
  double value = 0.0;
  const OfxStatus status = suites().property->propGetDouble(handle_, name, index, &value);
  check(status, name, throwOnFailure);
  return status == kOfxStatOK ? value : 0.0;
}

void* PropertySet::propGetPointer(const char* name, int index, bool throwOnFailure) const {
  void* value = nullptr;
  const OfxStatus status = suites().property->propGetPointer(handle_, name, index, &value);
  check(status, name, throwOnFailure);
  return status == kOfxStatOK ? value : nullptr;
}

int PropertySet::propGetDimension(const char* name, bool throwOnFailure) const {
  int count = 0;
  const OfxStatus status = suites().property->propGetDimension(handle_, name, &count);
  check(status, name, throwOnFailure);
  return status == kOfxStatOK ? count : 0;
}

void PropertySet::propAppendString(const char* name, const std::string& value) {
  // Indices start at 0, so the current dimension is the next free index: with two strings at 0 and
  // 1 it is 2. If the dimension can't be read, that call throws and nothing is written.
  propSetString(name, value, propGetDimension(name));
}

}  // namespace OFX
