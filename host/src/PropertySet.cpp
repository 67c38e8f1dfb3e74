/*
 * Stores named, typed lists of values that the host and the plug-in share. The host side defines
 * properties with their defaults and reads them through getters that throw std::out_of_range on a
 * wrong name, type or index. The plug-in side goes through the ofx methods, which report the same
 * mistakes as OFX status codes and can be made to deny knowing certain names. A write from that
 * side also marks the property, so the host can tell who touched it.
 */
#include "testhost/PropertySet.h"

#include <stdexcept>

namespace testhost {
namespace {

// How a C value of the property suite is stored and handed back.
template <typename C>
struct Stored {
  using Type = C;
  // Numbers and pointers are stored as they are, so one type serves both directions. Strings need
  // the two specialisations below, because the suite sets them as const char* and gets them as
  // char*.
  static C fromC(C value) { return value; }
  static C toC(const C& value) { return value; }
};
template <>
struct Stored<const char*> {
  using Type = std::string;
  // A null string is stored as an empty one, since a std::string cannot be built from null.
  static std::string fromC(const char* value) { return value != nullptr ? value : ""; }
};
template <>
struct Stored<char*> {
  using Type = std::string;
  // The plug-in receives a pointer into the stored string, not a copy. It stays valid only until
  // that value is changed or its property goes away.
  static char* toC(const std::string& value) { return const_cast<char*>(value.c_str()); }
};

}  // namespace

// Just the pointer is kept, so the set of names must outlive this object.
PropertySet::PropertySet(const std::set<std::string>* unknownNames) : unknownNames_(unknownNames) {}

// Replaces the values and the defaults together, so a later ofxReset returns to what was defined
// last. The type may change too, while an existing writtenByPlugin mark stays.
void PropertySet::define(const std::string& name, Values values) {
  Property& property = properties_[name];
  property.defaults = values;
  property.values = std::move(values);
}

void PropertySet::setStrings(const std::string& name, std::vector<std::string> values) {
  define(name, std::move(values));
}
void PropertySet::setInts(const std::string& name, std::vector<int> values) {
  define(name, std::move(values));
}
void PropertySet::setDoubles(const std::string& name, std::vector<double> values) {
  define(name, std::move(values));
}
void PropertySet::setPointers(const std::string& name, std::vector<void*> values) {
  define(name, std::move(values));
}

// Copies whole properties, with their defaults and marks. A name present in both takes the other
// set's property, and names found only here stay.
void PropertySet::merge(const PropertySet& other) {
  for (const auto& [name, property] : other.properties_) properties_[name] = property;
}

std::vector<std::string> PropertySet::names() const {
  std::vector<std::string> result;
  for (const auto& entry : properties_) result.push_back(entry.first);
  return result;
}

const PropertySet::Property& PropertySet::find(const std::string& name) const {
  auto it = properties_.find(name);
  if (it == properties_.end()) throw std::out_of_range("no property " + name);
  return it->second;
}

PropType PropertySet::type(const std::string& name) const {
  // The variant's index is used directly as the enum value, so PropType must list its types in the
  // same order as the alternatives of Values.
  return static_cast<PropType>(find(name).values.index());
}

int PropertySet::dimension(const std::string& name) const {
  return std::visit([](const auto& values) { return static_cast<int>(values.size()); }, find(name).values);
}

bool PropertySet::writtenByPlugin(const std::string& name) const {
  return find(name).writtenByPlugin;
}

template <typename V>
const std::vector<V>& PropertySet::valuesOf(const std::string& name) const {
  // Types are not converted: asking for doubles from an int property throws, just as a missing
  // name does in find.
  const auto* values = std::get_if<std::vector<V>>(&find(name).values);
  if (values == nullptr) throw std::out_of_range("property " + name + " has another type");
  return *values;
}

// The host's single-value getters all end here, so they share the checks for name, type and index.
// They do not consult unknownNames_, so the host can read a property that it hides from the
// plug-in.
template <typename V>
const V& PropertySet::valueAt(const std::string& name, int index) const {
  const auto& values = valuesOf<V>(name);
  if (index < 0 || index >= static_cast<int>(values.size())) {
    throw std::out_of_range("property " + name + " has no index " + std::to_string(index));
  }
  return values[index];
}

std::string PropertySet::getString(const std::string& name, int index) const {
  return valueAt<std::string>(name, index);
}
int PropertySet::getInt(const std::string& name, int index) const {
  return valueAt<int>(name, index);
}
double PropertySet::getDouble(const std::string& name, int index) const {
  return valueAt<double>(name, index);
}
void* PropertySet::getPointer(const std::string& name, int index) const {
  return valueAt<void*>(name, index);
}
std::vector<std::string> PropertySet::strings(const std::string& name) const {
  return valuesOf<std::string>(name);
}
std::vector<int> PropertySet::ints(const std::string& name) const {
  return valuesOf<int>(name);
}
std::vector<double> PropertySet::doubles(const std::string& name) const {
  return valuesOf<double>(name);
}

// Needs an int property with at least four values, in the order x1, y1, x2, y2 of OfxRectI.
OfxRectI PropertySet::rect(const std::string& name) const {
  return {getInt(name, 0), getInt(name, 1), getInt(name, 2), getInt(name, 3)};
}

// Without a set of unknown names, every name counts as known.
bool PropertySet::knownToHost(const char* name) const {
  return unknownNames_ == nullptr || unknownNames_->count(name) == 0;
}

// A hidden name gives the same kOfxStatErrUnknown as an undefined one, even if the property
// exists, so the plug-in cannot tell the two apart.
PropertySet::Property* PropertySet::lookUp(const char* name, OfxStatus* status) {
  auto it = name != nullptr && knownToHost(name) ? properties_.find(name) : properties_.end();
  *status = it == properties_.end() ? kOfxStatErrUnknown : kOfxStatOK;
  return it == properties_.end() ? nullptr : &it->second;
}

template <typename T>
OfxStatus PropertySet::ofxSet(const char* name, int index, T value) {
  using V = typename Stored<T>::Type;
  if (name == nullptr || !knownToHost(name)) return kOfxStatErrUnknown;
  auto it = properties_.find(name);
  // A name not yet defined is created with the type of this call and empty defaults, so ofxReset
  // later brings it back to no values.
  if (it == properties_.end())
    it = properties_.emplace(name, Property{std::vector<V>{}, std::vector<V>{}}).first;
  auto* values = std::get_if<std::vector<V>>(&it->second.values);
  if (values == nullptr) return kOfxStatErrValue;
  // An index equal to the size appends one value, but gaps are not allowed. With two values, index
  // 2 grows the list to three, while index 3 gives kOfxStatErrBadIndex.
  if (index < 0 || index > static_cast<int>(values->size())) return kOfxStatErrBadIndex;
  if (index == static_cast<int>(values->size())) values->emplace_back();
  (*values)[index] = Stored<T>::fromC(value);
  it->second.writtenByPlugin = true;
  return kOfxStatOK;
}

template <typename T>
OfxStatus PropertySet::ofxSetN(const char* name, int count, const T* values) {
  if (count < 0 || (count > 0 && values == nullptr)) return kOfxStatErrBadIndex;
  // Values are written one at a time, so those before a failing one stay written. The list never
  // shrinks: setting two values on a property of four leaves the last two in place.
  for (int index = 0; index < count; ++index) {
    OfxStatus status = ofxSet<T>(name, index, values[index]);
    if (status != kOfxStatOK) return status;
  }
  return kOfxStatOK;
}

template <typename T>
OfxStatus PropertySet::ofxGet(const char* name, int index, T* value) {
  using V = typename Stored<T>::Type;
  OfxStatus status;
  Property* property = lookUp(name, &status);
  if (property == nullptr) return status;
  const auto* values = std::get_if<std::vector<V>>(&property->values);
  if (values == nullptr) return kOfxStatErrValue;
  // Reading, unlike ofxSet, must stay below the size.
  if (value == nullptr || index < 0 || index >= static_cast<int>(values->size())) return kOfxStatErrBadIndex;
  *value = Stored<T>::toC((*values)[index]);
  return kOfxStatOK;
}

template <typename T>
OfxStatus PropertySet::ofxGetN(const char* name, int count, T* values) {
  if (count < 0 || (count > 0 && values == nullptr)) return kOfxStatErrBadIndex;
  // If count exceeds the dimension, the values that exist are copied before kOfxStatErrBadIndex is
  // returned. With three values and a count of four, the first three entries are filled.
  for (int index = 0; index < count; ++index) {
    OfxStatus status = ofxGet<T>(name, index, &values[index]);
    if (status != kOfxStatOK) return status;
  }
  return kOfxStatOK;
}

OfxStatus PropertySet::ofxReset(const char* name) {
  OfxStatus status;
  Property* property = lookUp(name, &status);
  // Restores the number of values as well as their contents. Strings handed out earlier must not
  // be used after this.
  if (property != nullptr) property->values = property->defaults;
  return status;
}

OfxStatus PropertySet::ofxDimension(const char* name, int* count) const {
  OfxStatus status;
  // lookUp is not const because it returns a writable property. Nothing is changed through it
  // here, so the cast keeps this method's promise.
  Property* property = const_cast<PropertySet*>(this)->lookUp(name, &status);
  if (property == nullptr) return status;
  if (count == nullptr) return kOfxStatErrBadIndex;
  *count = std::visit([](const auto& values) { return static_cast<int>(values.size()); }, property->values);
  return kOfxStatOK;
}

// The template bodies are visible only in this source file, so each type the property suite uses
// has to be instantiated here, or linking fails. Strings appear as const char* for setting and as
// char* for getting.
template OfxStatus PropertySet::ofxSet<void*>(const char*, int, void*);
template OfxStatus PropertySet::ofxSet<const char*>(const char*, int, const char*);
template OfxStatus PropertySet::ofxSet<double>(const char*, int, double);
template OfxStatus PropertySet::ofxSet<int>(const char*, int, int);
template OfxStatus PropertySet::ofxSetN<void*>(const char*, int, void* const*);
template OfxStatus PropertySet::ofxSetN<const char*>(const char*, int, const char* const*);
template OfxStatus PropertySet::ofxSetN<double>(const char*, int, const double*);
template OfxStatus PropertySet::ofxSetN<int>(const char*, int, const int*);
template OfxStatus PropertySet::ofxGet<void*>(const char*, int, void**);
template OfxStatus PropertySet::ofxGet<char*>(const char*, int, char**);
template OfxStatus PropertySet::ofxGet<double>(const char*, int, double*);
template OfxStatus PropertySet::ofxGet<int>(const char*, int, int*);
template OfxStatus PropertySet::ofxGetN<void*>(const char*, int, void**);
template OfxStatus PropertySet::ofxGetN<char*>(const char*, int, char**);
template OfxStatus PropertySet::ofxGetN<double>(const char*, int, double*);
template OfxStatus PropertySet::ofxGetN<int>(const char*, int, int*);

}  // namespace testhost
