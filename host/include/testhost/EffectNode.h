// The objects behind the handles the plug-in receives: parameters, parameter
// sets, clips and effects (the effect descriptor, one descriptor per context and
// the instances). Tests read their properties back through these classes.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ofxImageEffect.h"
#include "testhost/Handled.h"
#include "testhost/PropertySet.h"

namespace testhost {

class Param : public Handled<Param, 0x5041524d> {
 public:
  // `clock` is the host's current time, read by paramGetValue.
  Param(std::string name, std::string type, const std::set<std::string>* unknownNames, const double* clock);
  Param(const Param&) = delete;
  Param& operator=(const Param&) = delete;

  OfxParamHandle handle() { return handleAs<OfxParamHandle>(); }

  const std::string& name() const { return name_; }
  const std::string& type() const { return type_; }
  PropertySet& props() { return props_; }
  const PropertySet& props() const { return props_; }
  // Choice, integer and boolean parameters travel as int through the suite.
  bool carriesInt() const;
  bool carriesDouble() const;

  // The value the host would animate: a constant, or keys where the latest key
  // at or before the time wins (the first key before the first key time).
  // Without either, the parameter's default.
  void setConstant(double value);
  void setKeys(std::map<double, double> keys);
  double valueAt(double time) const;
  double currentValue() const { return valueAt(*clock_); }

 private:
  std::string name_;
  std::string type_;
  PropertySet props_;
  const double* clock_;
  std::optional<double> constant_;
  std::map<double, double> keys_;
};

class ParamSet : public Handled<ParamSet, 0x50534554> {
 public:
  explicit ParamSet(const std::set<std::string>* unknownNames);
  ParamSet(const ParamSet&) = delete;
  ParamSet& operator=(const ParamSet&) = delete;

  OfxParamSetHandle handle() { return handleAs<OfxParamSetHandle>(); }

  PropertySet& props() { return props_; }
  // Null when the name is taken.
  Param* define(const std::string& type, const std::string& name);
  Param* find(const std::string& name) const;
  // In the order of definition.
  std::vector<std::string> names() const;
  void copyFrom(const ParamSet& other);
  // The time paramGetValue answers for.
  void setCurrentTime(double time) { clock_ = time; }

 private:
  const std::set<std::string>* unknownNames_;
  double clock_ = 0.0;
  PropertySet props_;
  std::vector<std::unique_ptr<Param>> params_;
};

class EffectNode;

class Clip : public Handled<Clip, 0x434c4950> {
 public:
  Clip(EffectNode& owner, std::string name, const std::set<std::string>* unknownNames);
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;

  OfxImageClipHandle handle() { return handleAs<OfxImageClipHandle>(); }

  EffectNode& owner() const { return owner_; }
  const std::string& name() const { return name_; }
  PropertySet& props() { return props_; }
  const PropertySet& props() const { return props_; }

 private:
  EffectNode& owner_;
  std::string name_;
  PropertySet props_;
};

// What a live instance adds to its effect handle; descriptors have none.
class InstanceServices {
 public:
  virtual ~InstanceServices() = default;
  virtual OfxStatus getImage(const Clip& clip, OfxTime time, OfxPropertySetHandle* image) = 0;
  virtual OfxStatus regionOfDefinition(const Clip& clip, OfxRectD* bounds) = 0;
  virtual int pollAbort() = 0;
};

class EffectNode : public Handled<EffectNode, 0x45464654> {
 public:
  explicit EffectNode(const std::set<std::string>* unknownNames, InstanceServices* services = nullptr);
  EffectNode(const EffectNode&) = delete;
  EffectNode& operator=(const EffectNode&) = delete;

  OfxImageEffectHandle handle() { return handleAs<OfxImageEffectHandle>(); }

  PropertySet& props() { return props_; }
  const PropertySet& props() const { return props_; }
  ParamSet& params() { return params_; }
  InstanceServices* services() const { return services_; }

  // Returns the existing clip when the name is defined already.
  Clip& defineClip(const std::string& name);
  Clip* findClip(const std::string& name) const;
  // Copies properties, clips and parameters of a described effect.
  void copyDescription(const EffectNode& from);

  std::vector<std::string> clipNames() const;
  std::vector<std::string> paramNames() const { return params_.names(); }
  // Throw std::out_of_range for an unknown name.
  const PropertySet& clipProps(const std::string& clip) const;
  const PropertySet& paramProps(const std::string& param) const;
  Param& param(const std::string& name) const;
  Param* findParam(const std::string& name) const { return params_.find(name); }
  std::vector<std::string> pageChildren(const std::string& page) const;

 private:
  const std::set<std::string>* unknownNames_;
  InstanceServices* services_;
  PropertySet props_;
  ParamSet params_;
  std::vector<std::unique_ptr<Clip>> clips_;
};

}  // namespace testhost
