// Typed access to an OFX property set through the host's property suite.
#pragma once

#include <string>

#include "ofxsCore.h"

namespace OFX {

class PropertySet {
 public:
  explicit PropertySet(OfxPropertySetHandle handle = nullptr) : handle_(handle) {}

  OfxPropertySetHandle handle() const { return handle_; }

  // Setters and getters throw (Exception::PropertyUnknownToHost, PropertyValueIllegalToHost or
  // Exception::Suite) when the host refuses, unless throwOnFailure is false; a refused getter
  // then yields the type's zero value.
  void propSetString(const char* name, const std::string& value, int index = 0, bool throwOnFailure = true);
  void propSetInt(const char* name, int value, int index = 0, bool throwOnFailure = true);
  void propSetDouble(const char* name, double value, int index = 0, bool throwOnFailure = true);
  void propSetPointer(const char* name, void* value, int index = 0, bool throwOnFailure = true);

  std::string propGetString(const char* name, int index = 0, bool throwOnFailure = true) const;
  int propGetInt(const char* name, int index = 0, bool throwOnFailure = true) const;
  double propGetDouble(const char* name, int index = 0, bool throwOnFailure = true) const;
  void* propGetPointer(const char* name, int index = 0, bool throwOnFailure = true) const;
  int propGetDimension(const char* name, bool throwOnFailure = true) const;

  // Appends a string at the next free index of a multi-dimensional property.
  void propAppendString(const char* name, const std::string& value);

 private:
  OfxPropertySetHandle handle_;
};

// Turns a property suite status into the matching exception.
void throwOnPropertyStatus(OfxStatus status, const char* name);

}  // namespace OFX
