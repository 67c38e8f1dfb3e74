// A property set as the host keeps it: named, typed, multi-dimensional values.
//
// Two faces: the C++ accessors below are for the host and for tests (they throw
// std::out_of_range on a missing name, which reads well in a failing test), and
// the ofx* members implement the OFX property suite semantics, returning
// OfxStatus and honouring the names the simulated host does not know.
#pragma once

#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "ofxCore.h"
#include "testhost/Handled.h"

namespace testhost {

enum class PropType { String, Int, Double, Pointer };

class PropertySet : public Handled<PropertySet, 0x50524f50> {
 public:
  // `unknownNames` lists names the simulated host lacks; it must outlive the set.
  explicit PropertySet(const std::set<std::string>* unknownNames = nullptr);

  OfxPropertySetHandle handle() { return handleAs<OfxPropertySetHandle>(); }

  // Host-side definition; replaces the whole value and its type.
  void setStrings(const std::string& name, std::vector<std::string> values);
  void setInts(const std::string& name, std::vector<int> values);
  void setDoubles(const std::string& name, std::vector<double> values);
  void setPointers(const std::string& name, std::vector<void*> values);
  void setString(const std::string& name, const std::string& value) { setStrings(name, {value}); }
  void setInt(const std::string& name, int value) { setInts(name, {value}); }
  void setDouble(const std::string& name, double value) { setDoubles(name, {value}); }
  void setPointer(const std::string& name, void* value) { setPointers(name, {value}); }
  void setRect(const std::string& name, const OfxRectI& rect) {
    setInts(name, {rect.x1, rect.y1, rect.x2, rect.y2});
  }
  // Copies every property of `other` over this set's values.
  void merge(const PropertySet& other);

  bool has(const std::string& name) const { return properties_.count(name) != 0; }
  std::vector<std::string> names() const;
  PropType type(const std::string& name) const;
  int dimension(const std::string& name) const;
  // True once the plug-in wrote the property through the property suite.
  bool writtenByPlugin(const std::string& name) const;

  std::string getString(const std::string& name, int index = 0) const;
  int getInt(const std::string& name, int index = 0) const;
  double getDouble(const std::string& name, int index = 0) const;
  void* getPointer(const std::string& name, int index = 0) const;
  std::vector<std::string> strings(const std::string& name) const;
  std::vector<int> ints(const std::string& name) const;
  std::vector<double> doubles(const std::string& name) const;
  OfxRectI rect(const std::string& name) const;

  // OFX property suite semantics. Setting index == dimension appends; setting a
  // name the set does not hold yet creates it with the caller's type.
  template <typename T>
  OfxStatus ofxSet(const char* name, int index, T value);
  template <typename T>
  OfxStatus ofxSetN(const char* name, int count, const T* values);
  template <typename T>
  OfxStatus ofxGet(const char* name, int index, T* value);
  template <typename T>
  OfxStatus ofxGetN(const char* name, int count, T* values);
  OfxStatus ofxReset(const char* name);
  OfxStatus ofxDimension(const char* name, int* count) const;

 private:
  using Values =
      std::variant<std::vector<std::string>, std::vector<int>, std::vector<double>, std::vector<void*>>;
  struct Property {
    Values values;
    Values defaults;
    bool writtenByPlugin = false;
  };

  void define(const std::string& name, Values values);
  const Property& find(const std::string& name) const;
  template <typename V>
  const std::vector<V>& valuesOf(const std::string& name) const;
  template <typename V>
  const V& valueAt(const std::string& name, int index) const;
  bool knownToHost(const char* name) const;
  // Looks the name up for the suite; the status says why there is none.
  Property* lookUp(const char* name, OfxStatus* status);

  const std::set<std::string>* unknownNames_;
  std::map<std::string, Property> properties_;
};

}  // namespace testhost
