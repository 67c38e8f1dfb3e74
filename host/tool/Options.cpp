/*
 * Turns the command line into an Options value or throws UsageError at the first problem.
 * parseArguments walks the arguments once and looks each option up in one of two tables: switches,
 * which take no value, and setters, which parse and store one. The strict number readers
 * underneath return an empty optional, and their callers turn that into a message naming the
 * option.
 */
#include "Options.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace emulsiahost {

// The limits and defaults in this text are written by hand and must be kept in step with kMaxSide,
// kMaxThreads and the initial values in Options.
const char* const kUsage =
    "usage: emulsia-host --plugin <bundle> [options]    render one frame\n"
    "       emulsia-host --plugin <bundle> --list-params [--context filter|general]\n"
    "       emulsia-host --help\n"
    "options:\n"
    "  --input chart|file.exr    the built-in test chart (default) or an OpenEXR file\n"
    "  --size WxH                size of the chart, whole numbers from 1 to 32768 (default 1920x1080)\n"
    "  --output out.exr          write the result as OpenEXR\n"
    "  --png out.png             write an 8-bit preview of the result\n"
    "  --param name=value ...    set parameters; a choice by its label or its index\n"
    "  --backend cpu|opencl|cuda render on the CPU (default) or ask for a GPU render\n"
    "  --threads N               host CPUs, 1 to 1024 (default: every hardware thread)\n"
    "  --time T                  render time, a finite number (default 0)\n"
    "  --context filter|general  the context of the instance (default filter)\n"
    "  --list-params             list the effect's parameters: defaults, ranges and choices\n"
    "  --help                    print this and stop\n"
    "Each output is written beside its name first and replaces an earlier file only once all\n"
    "outputs are complete.\n";

namespace {

constexpr int kMaxSide = 32768;
constexpr int kMaxThreads = 1024;

// Gives, for example, "bad --backend: gpu (want cpu, opencl or cuda)".
std::string badValue(const std::string& what, const std::string& text, const std::string& wanted) {
  return "bad " + what + ": " + text + " (want " + wanted + ")";
}

std::optional<double> numberIn(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  // from_chars ignores the locale and skips neither leading spaces nor a plus sign. Comparing stop
  // with end refuses trailing text, so "1.5s" is no number; an empty text fails as well.
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<int> wholeNumberIn(const std::string& text, int min, int max) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // "12.5" is refused because reading stops at the point, and a value too large for int comes back
  // as an error rather than wrapping.
  if (error != std::errc() || stop != end || value < min || value > max) return std::nullopt;
  return value;
}

// For values where infinity or NaN, which numberIn accepts, would make no sense.
double parseFinite(const std::string& text, const std::string& what) {
  const std::optional<double> value = numberIn(text);
  if (!value || !std::isfinite(*value)) throw UsageError(badValue(what, text, "a finite number"));
  return *value;
}

void parseSize(const std::string& text, Options& options) {
  const size_t x = text.find('x');
  // "1920x1080" splits at index 4. Without an x the whole text is tried as the width and the
  // height stays empty, so the check below fails. In "10x20x30" the second part is "20x30", which
  // is refused too.
  const std::optional<int> width = wholeNumberIn(text.substr(0, x), 1, kMaxSide);
  const std::optional<int> height =
      x == std::string::npos ? std::nullopt : wholeNumberIn(text.substr(x + 1), 1, kMaxSide);
  if (!width || !height)
    throw UsageError(badValue("--size", text, "WxH, whole numbers from 1 to " + std::to_string(kMaxSide)));
  // Stored once both sides are valid, so a bad size never leaves half a change behind.
  options.width = *width;
  options.height = *height;
}

testhost::Backend parseBackend(const std::string& text) {
  if (text == "cpu") return testhost::Backend::CPU;
  if (text == "opencl") return testhost::Backend::OpenCL;
  if (text == "cuda") return testhost::Backend::CUDA;
  throw UsageError(badValue("--backend", text, "cpu, opencl or cuda"));
}

// Translates the short command line word into the OFX context string that the host works with.
std::string parseContext(const std::string& text) {
  if (text == "filter") return kOfxImageEffectContextFilter;
  if (text == "general") return kOfxImageEffectContextGeneral;
  throw UsageError(badValue("--context", text, "filter or general"));
}

void addParam(const std::string& text, Options& options) {
  // The first equals sign splits, so a value may contain more of them: "a=b=c" sets a to "b=c". An
  // empty value is accepted, an empty name is not. Repeated names are all kept, in the order
  // given.
  size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) throw UsageError(badValue("--param", text, "name=value"));
  options.params.emplace_back(text.substr(0, equals), text.substr(equals + 1));
}

using OptionSetter = void (*)(const std::string& value, Options& options);

// Adding an option that takes a value means adding an entry here; the parsing loop needs no
// change. The lambdas capture nothing, which lets them convert to plain function pointers.
const std::map<std::string, OptionSetter>& optionSetters() {
  static const std::map<std::string, OptionSetter> setters = {
      {"--plugin", [](const std::string& value, Options& options) { options.plugin = value; }},
      {"--input", [](const std::string& value, Options& options) { options.input = value; }},
      {"--size", parseSize},
      {"--output", [](const std::string& value, Options& options) { options.output = value; }},
      {"--png", [](const std::string& value, Options& options) { options.png = value; }},
      {"--param", addParam},
      {"--backend",
       [](const std::string& value, Options& options) { options.backend = parseBackend(value); }},
      {"--threads",
       [](const std::string& value, Options& options) {
         // The minimum of 1 keeps 0 out, since Options uses 0 for every hardware thread; it also
         // makes the cast to unsigned lossless.
         options.threads = static_cast<unsigned>(parseWhole(value, 1, kMaxThreads, "--threads"));
       }},
      {"--time",
       [](const std::string& value, Options& options) { options.time = parseFinite(value, "--time"); }},
      {"--context",
       [](const std::string& value, Options& options) { options.context = parseContext(value); }},
  };
  return setters;
}

using Switch = bool Options::*;

// Each name maps to the bool member it turns on.
const std::map<std::string, Switch>& switches() {
  static const std::map<std::string, Switch> names = {{"--help", &Options::help},
                                                      {"--list-params", &Options::listParams}};
  return names;
}

// Two dashes are needed, so "-1" counts as a value and "--time -1" works.
bool isFlag(const std::string& arg) {
  return arg.rfind("--", 0) == 0;
}

// Looks through the whole line before any parsing, so help is given even when other arguments are
// wrong.
bool asksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") return true;
  return false;
}

}  // namespace

double parseNumber(const std::string& text, const std::string& what) {
  const std::optional<double> value = numberIn(text);
  if (!value) throw UsageError(badValue(what, text, "a number"));
  return *value;
}

// Both ends of the range are allowed, and the message states them.
int parseWhole(const std::string& text, int min, int max, const std::string& what) {
  const std::optional<int> value = wholeNumberIn(text, min, max);
  if (!value)
    throw UsageError(
        badValue(what, text, "a whole number from " + std::to_string(min) + " to " + std::to_string(max)));
  return *value;
}

// "--param a=1 b=2" and "--param a=1 --param b=2" both work.
Options parseArguments(int argc, char** argv) {
  Options options;
  if (asksForHelp(argc, argv)) {
    options.help = true;
    return options;
  }
  // The option still waiting for a value, or empty when none is. --param stays here after each
  // value so that more can follow.
  std::string flag;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (isFlag(arg)) {
      // A new option arrived while the last one still lacked its value, as in "--size --png".
      // --param is exempt because it remains set after its values.
      if (!flag.empty() && flag != "--param") throw UsageError(flag + " needs a value");
      flag.clear();
      auto named = switches().find(arg);
      if (named != switches().end())
        options.*(named->second) = true;
      else if (optionSetters().count(arg) != 0)
        flag = arg;
      else
        throw UsageError("unknown option " + arg);
      continue;
    }
    // A bare word with no option before it, or a second value after an option that takes one.
    if (flag.empty()) throw UsageError("unexpected argument " + arg);
    // The lookup cannot fail, because flag is set just to names found in this table.
    optionSetters().at(flag)(arg, options);
    if (flag != "--param") flag.clear();
  }
  // The same test again for an option that ends the line, which the loop has no later argument to
  // catch.
  if (!flag.empty() && flag != "--param") throw UsageError(flag + " needs a value");
  // Checked last, so a mistake in another argument is reported first; an empty text given to
  // --plugin fails here too.
  if (options.plugin.empty()) throw UsageError("--plugin is required");
  return options;
}

}  // namespace emulsiahost
