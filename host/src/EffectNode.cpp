/*
 * Keeps what a plug-in defines on an effect: parameters, clips and their property sets. Parameters
 * and clips are held through unique_ptr, so the addresses that serve as their handles stay put
 * while the lists grow. Both start with the standard properties of their kind, and
 * copyDescription() lays the values of a described node over them. A parameter's value is worked
 * out on request from its keys, its constant or its default property.
 */
#include "testhost/EffectNode.h"

#include <stdexcept>

#include "StandardProperties.h"

namespace testhost {

Param::Param(std::string name, std::string type, const std::set<std::string>* unknownNames,
             const double* clock)
    : name_(std::move(name)), type_(std::move(type)), props_(unknownNames), clock_(clock) {
  addParamProperties(props_, type_, name_);
}

bool Param::carriesInt() const {
  return type_ == kOfxParamTypeChoice || type_ == kOfxParamTypeInteger || type_ == kOfxParamTypeBoolean;
}

bool Param::carriesDouble() const {
  return type_ == kOfxParamTypeDouble;
}

void Param::setConstant(double value) {
  // valueAt() looks at the keys first, so any left here would hide the constant.
  keys_.clear();
  constant_ = value;
}

void Param::setKeys(std::map<double, double> keys) {
  // With the constant gone as well, passing an empty map returns the parameter to its default.
  constant_.reset();
  keys_ = std::move(keys);
}

double Param::valueAt(double time) const {
  if (!keys_.empty()) {
    // upper_bound finds the first key strictly later than the time, so the key before it is in
    // force. With keys at 0 and 10, time 10 takes the key at 10 and time 5 the key at 0; time -1
    // has no key before it and falls back to the one at 0.
    auto after = keys_.upper_bound(time);
    return after == keys_.begin() ? after->second : std::prev(after)->second;
  }
  if (constant_) return *constant_;
  return carriesInt() ? props_.getInt(kOfxParamPropDefault) : props_.getDouble(kOfxParamPropDefault);
}

ParamSet::ParamSet(const std::set<std::string>* unknownNames)
    : unknownNames_(unknownNames), props_(unknownNames) {}

Param* ParamSet::define(const std::string& type, const std::string& name) {
  if (find(name) != nullptr) return nullptr;
  // The parameter keeps a pointer to this set's clock_, so setCurrentTime() moves the current
  // value of all its parameters at once, and the set must outlive them.
  params_.push_back(std::make_unique<Param>(name, type, unknownNames_, &clock_));
  return params_.back().get();
}

Param* ParamSet::find(const std::string& name) const {
  for (const auto& param : params_) {
    if (param->name() == name) return param.get();
  }
  return nullptr;
}

std::vector<std::string> ParamSet::names() const {
  std::vector<std::string> result;
  for (const auto& param : params_) result.push_back(param->name());
  return result;
}

// Carries over properties only. Keys and constants of the source stay behind, so a newly defined
// copy answers with its default.
void ParamSet::copyFrom(const ParamSet& other) {
  props_.merge(other.props_);
  for (const auto& param : other.params_) {
    Param* copy = define(param->type(), param->name());
    // define() gives null for a name already present; the existing parameter then takes the merged
    // values.
    if (copy == nullptr) copy = find(param->name());
    copy->props().merge(param->props());
  }
}

Clip::Clip(EffectNode& owner, std::string name, const std::set<std::string>* unknownNames)
    : owner_(owner), name_(std::move(name)), props_(unknownNames) {
  addClipDescriptorProperties(props_, name_);
}

EffectNode::EffectNode(const std::set<std::string>* unknownNames, InstanceServices* services)
    : unknownNames_(unknownNames), services_(services), props_(unknownNames), params_(unknownNames) {}

Clip& EffectNode::defineClip(const std::string& name) {
  if (Clip* existing = findClip(name)) return *existing;
  clips_.push_back(std::make_unique<Clip>(*this, name, unknownNames_));
  return *clips_.back();
}

Clip* EffectNode::findClip(const std::string& name) const {
  for (const auto& clip : clips_) {
    if (clip->name() == name) return clip.get();
  }
  return nullptr;
}

void EffectNode::copyDescription(const EffectNode& from) {
  props_.merge(from.props_);
  params_.copyFrom(from.params_);
  // Clips are defined anew rather than shared, so the owner of a copied clip is this node and not
  // `from`.
  for (const auto& clip : from.clips_) defineClip(clip->name()).props().merge(clip->props());
}

std::vector<std::string> EffectNode::clipNames() const {
  std::vector<std::string> result;
  for (const auto& clip : clips_) result.push_back(clip->name());
  return result;
}

const PropertySet& EffectNode::clipProps(const std::string& clip) const {
  const Clip* found = findClip(clip);
  if (found == nullptr) throw std::out_of_range("no clip " + clip);
  return found->props();
}

Param& EffectNode::param(const std::string& name) const {
  Param* found = params_.find(name);
  if (found == nullptr) throw std::out_of_range("no parameter " + name);
  return *found;
}

const PropertySet& EffectNode::paramProps(const std::string& name) const {
  return param(name).props();
}

std::vector<std::string> EffectNode::pageChildren(const std::string& page) const {
  return paramProps(page).strings(kOfxParamPropPageChild);
}

}  // namespace testhost
