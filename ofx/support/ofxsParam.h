// Parameter descriptors (describe in context) and parameter instances (an effect instance).
#pragma once

#include <string>

#include "ofxsProperty.h"

namespace OFX {

// Describes one parameter to the host. The name is the one setting kept on this side; the others
// go directly to the property set.
class ParamDescriptor {
 public:
  // The name is stored but not written to the property set, so it must match the one the handle
  // was defined with.
  ParamDescriptor(std::string name, OfxPropertySetHandle props) : name_(std::move(name)), props_(props) {}
  virtual ~ParamDescriptor() = default;

  const std::string& getName() const { return name_; }
  // Derived descriptors write their type-specific properties through this, since props_ is
  // private.
  PropertySet& getPropertySet() { return props_; }

  void setLabel(const std::string& label);
  void setLabels(const std::string& label, const std::string& shortLabel, const std::string& longLabel);
  void setScriptName(const std::string& name);
  void setHint(const std::string& hint);
  void setIsSecret(bool secret);

 private:
  std::string name_;
  PropertySet props_;
};

// Numeric settings of a double parameter; each setter writes its own property, and none checks a
// value against the others.
class DoubleParamDescriptor : public ParamDescriptor {
 public:
  using ParamDescriptor::ParamDescriptor;
  void setDefault(double value);
  void setRange(double min, double max);
  void setDisplayRange(double min, double max);
  void setIncrement(double increment);
  void setDoubleType(DoubleTypeEnum type);
};

class ChoiceParamDescriptor : public ParamDescriptor {
 public:
  using ParamDescriptor::ParamDescriptor;
  void appendOption(const std::string& option);
  void setDefault(int value);
};

// Keeps no list of children; the order of addChild calls is the order of the names in the host's
// property.
class PageParamDescriptor : public ParamDescriptor {
 public:
  using ParamDescriptor::ParamDescriptor;
  void addChild(const ParamDescriptor& child);
};

// A live parameter with two host handles: handle_ for reading values through the parameter suite,
// props_ for state such as enabled.
class Param {
 public:
  Param(std::string name, OfxParamHandle handle, OfxPropertySetHandle props)
      : name_(std::move(name)), handle_(handle), props_(props) {}
  virtual ~Param() = default;

  const std::string& getName() const { return name_; }
  PropertySet& getPropertySet() { return props_; }
  void setEnabled(bool enabled);

 protected:
  // Protected so that typed subclasses, which know the pointer type the suite expects, make the
  // value calls.
  OfxParamHandle handle() const { return handle_; }

 private:
  std::string name_;
  OfxParamHandle handle_;
  PropertySet props_;
};

class DoubleParam : public Param {
 public:
  using Param::Param;
  void getValueAtTime(double time, double& value) const;
  double getValueAtTime(double time) const;
};

class ChoiceParam : public Param {
 public:
  using Param::Param;
  // Yields the zero-based index of the chosen option, not its text.
  void getValueAtTime(double time, int& value) const;
  int getValueAtTime(double time) const;
};

}  // namespace OFX
