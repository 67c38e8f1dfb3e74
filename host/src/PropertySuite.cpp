/*
 * Exposes PropertySet to plug-ins as the OFX property suite, a table of plain C functions. Each
 * entry goes through onSet, which turns the handle into an object, and then calls the matching ofx
 * method, whose status goes back unchanged.
 */
#include "Suites.h"
#include "testhost/PropertySet.h"

namespace testhost {
namespace {

// Holds the handle check for all entries, so the lambdas passed in can count on an existing set.
template <typename Call>
OfxStatus onSet(OfxPropertySetHandle handle, Call call) {
  PropertySet* set = PropertySet::fromHandle(handle);
  return set != nullptr ? call(*set) : kOfxStatErrBadHandle;
}

// A function template gives each value type its own plain function, whose address can go into a C
// table.
template <typename T>
OfxStatus propSet(OfxPropertySetHandle handle, const char* name, int index, T value) {
  return onSet(handle, [&](PropertySet& set) { return set.ofxSet<T>(name, index, value); });
}

template <typename T>
OfxStatus propSetN(OfxPropertySetHandle handle, const char* name, int count, const T* values) {
  return onSet(handle, [&](PropertySet& set) { return set.ofxSetN<T>(name, count, values); });
}

template <typename T>
OfxStatus propGet(OfxPropertySetHandle handle, const char* name, int index, T* value) {
  return onSet(handle, [&](PropertySet& set) { return set.ofxGet<T>(name, index, value); });
}

template <typename T>
OfxStatus propGetN(OfxPropertySetHandle handle, const char* name, int count, T* values) {
  return onSet(handle, [&](PropertySet& set) { return set.ofxGetN<T>(name, count, values); });
}

OfxStatus propReset(OfxPropertySetHandle handle, const char* name) {
  return onSet(handle, [&](PropertySet& set) { return set.ofxReset(name); });
}

OfxStatus propGetDimension(OfxPropertySetHandle handle, const char* name, int* count) {
  return onSet(handle, [&](PropertySet& set) { return set.ofxDimension(name, count); });
}

// The entries follow the member order of OfxPropertySuiteV1, with the types as pointer, string,
// double, int in each group of four.
const OfxPropertySuiteV1 kSuite = {
    propSet<void*>,  propSet<const char*>,  propSet<double>,  propSet<int>,
    propSetN<void*>, propSetN<const char*>, propSetN<double>, propSetN<int>,
    propGet<void*>,  propGet<char*>,        propGet<double>,  propGet<int>,
    propGetN<void*>, propGetN<char*>,       propGetN<double>, propGetN<int>,
    propReset,       propGetDimension,
};

}  // namespace

const OfxPropertySuiteV1& propertySuite() {
  return kSuite;
}

}  // namespace testhost
