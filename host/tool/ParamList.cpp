/*
 * Prints one text line for each parameter that carries an int or a double, in the order the
 * description returns the names, and passes over the others. A line is put together piece by piece
 * in the caller's stream from the parameter's property set. Default and range go through one
 * helper that picks the int or double getter, so both appear in the parameter's own number type.
 */
#include "ParamList.h"

#include <cctype>
#include <string>
#include <vector>

namespace emulsiahost {
namespace {

constexpr const char* kTypePrefix = "OfxParamType";

std::string typeName(const testhost::Param& param) {
  std::string type = param.type();
  // Searching from position 0 can only match at the very start: "OfxParamTypeDouble" becomes
  // "double", and a type without the prefix keeps its full name.
  if (type.rfind(kTypePrefix, 0) == 0) type = type.substr(std::string(kTypePrefix).size());
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type;
}

void printValue(const testhost::Param& param, const char* property, std::ostream& out) {
  if (param.carriesInt())
    out << param.props().getInt(property);
  else
    out << param.props().getDouble(property);
}

void printChoices(const std::vector<std::string>& options, int defaultIndex, std::ostream& out) {
  // An index outside the options prints no label instead of reading past the vector.
  if (defaultIndex >= 0 && defaultIndex < static_cast<int>(options.size()))
    out << " (" << options[defaultIndex] << ")";
  out << "  choices";
  for (size_t i = 0; i < options.size(); ++i) out << (i == 0 ? " " : ", ") << i << " " << options[i];
}

void listParam(const testhost::Param& param, std::ostream& out) {
  const testhost::PropertySet& props = param.props();
  out << param.name() << "  " << typeName(param) << "  default ";
  printValue(param, kOfxParamPropDefault, out);
  if (param.type() == kOfxParamTypeChoice) {
    printChoices(props.strings(kOfxParamPropChoiceOption), props.getInt(kOfxParamPropDefault), out);
  } else if (props.has(kOfxParamPropMin) && props.has(kOfxParamPropMax)) {
    out << "  range ";
    printValue(param, kOfxParamPropMin, out);
    out << " to ";
    printValue(param, kOfxParamPropMax, out);
  }
  out << "  \"" << props.getString(kOfxPropLabel) << "\"";
  if (props.getInt(kOfxParamPropSecret) != 0) out << "  hidden";
  out << "\n";
}

}  // namespace

void listParams(const testhost::EffectNode& description, std::ostream& out) {
  for (const std::string& name : description.paramNames()) {
    const testhost::Param& param = description.param(name);
    if (param.carriesInt() || param.carriesDouble()) listParam(param, out);
  }
}

}  // namespace emulsiahost
