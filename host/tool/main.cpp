// emulsia-host: loads an OFX bundle, renders one frame through the test host
// and writes the result as OpenEXR and as a PNG preview.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DisplayEncoding.h"
#include "IoSpace.h"
#include "testhost/Effect.h"
#include "testhost/Host.h"
#include "testhost/ImageFiles.h"
#include "testhost/PluginBinary.h"
#include "testhost/TestChart.h"

namespace {

using testhost::Backend;

constexpr const char* kUsage =
    "usage: emulsia-host --plugin <bundle> [--input chart|file.exr] [--size WxH] [--output out.exr]\n"
    "                    [--png out.png] [--param name=value ...] [--backend cpu|opencl|cuda]\n"
    "                    [--threads N] [--time T] [--context filter|general]\n";
constexpr const char* kIoSpaceParam = "colorSpaceTransform";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string plugin;
  std::string input = "chart";
  int width = 1920;
  int height = 1080;
  std::string output;
  std::string png;
  std::vector<std::pair<std::string, std::string>> params;
  Backend backend = Backend::CPU;
  unsigned threads = 0;
  double time = 0.0;
  std::string context = kOfxImageEffectContextFilter;
};

double parseNumber(const std::string& text, const std::string& what) {
  try {
    size_t used = 0;
    double value = std::stod(text, &used);
    if (used == text.size()) return value;
  } catch (const std::logic_error&) {
  }
  throw UsageError("bad " + what + ": " + text);
}

void parseSize(const std::string& text, Options& options) {
  size_t x = text.find('x');
  if (x == std::string::npos) throw UsageError("bad --size: " + text);
  options.width = static_cast<int>(parseNumber(text.substr(0, x), "--size width"));
  options.height = static_cast<int>(parseNumber(text.substr(x + 1), "--size height"));
  if (options.width <= 0 || options.height <= 0) throw UsageError("bad --size: " + text);
}

Backend parseBackend(const std::string& text) {
  if (text == "cpu") return Backend::CPU;
  if (text == "opencl") return Backend::OpenCL;
  if (text == "cuda") return Backend::CUDA;
  throw UsageError("bad --backend: " + text);
}

std::string parseContext(const std::string& text) {
  if (text == "filter") return kOfxImageEffectContextFilter;
  if (text == "general") return kOfxImageEffectContextGeneral;
  throw UsageError("bad --context: " + text);
}

void addParam(const std::string& text, Options& options) {
  size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) throw UsageError("bad --param (want name=value): " + text);
  options.params.emplace_back(text.substr(0, equals), text.substr(equals + 1));
}

using OptionSetter = void (*)(const std::string& value, Options& options);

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
         options.threads = static_cast<unsigned>(parseNumber(value, "--threads"));
       }},
      {"--time",
       [](const std::string& value, Options& options) { options.time = parseNumber(value, "--time"); }},
      {"--context",
       [](const std::string& value, Options& options) { options.context = parseContext(value); }},
  };
  return setters;
}

void applyOption(const std::string& flag, const std::string& value, Options& options) {
  auto setter = optionSetters().find(flag);
  if (setter == optionSetters().end()) throw UsageError("unknown option " + flag);
  setter->second(value, options);
}

bool isFlag(const std::string& arg) {
  return arg.rfind("--", 0) == 0;
}

// "--param a=1 b=2" and "--param a=1 --param b=2" both work.
Options parseArguments(int argc, char** argv) {
  Options options;
  std::string flag;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (isFlag(arg)) {
      if (!flag.empty() && flag != "--param") throw UsageError(flag + " needs a value");
      flag = arg;
      continue;
    }
    if (flag.empty()) throw UsageError("unexpected argument " + arg);
    applyOption(flag, arg, options);
    if (flag != "--param") flag.clear();
  }
  if (!flag.empty() && flag != "--param") throw UsageError(flag + " needs a value");
  if (options.plugin.empty()) throw UsageError("--plugin is required");
  return options;
}

void report(const std::string& step, OfxStatus status) {
  std::cout << step << ": " << testhost::statusName(status) << "\n";
  if (status != kOfxStatOK && status != kOfxStatReplyDefault) throw std::runtime_error(step + " failed");
}

int choiceIndex(const testhost::Param& param, const std::string& value) {
  std::vector<std::string> options = param.props().strings(kOfxParamPropChoiceOption);
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i] == value) return static_cast<int>(i);
  }
  return static_cast<int>(parseNumber(value, "choice value of " + param.name()));
}

void applyParam(testhost::Instance& instance, const std::string& name, const std::string& value) {
  testhost::Param* param = instance.node().findParam(name);
  if (param == nullptr) throw std::runtime_error("the effect has no parameter " + name);
  if (param->carriesDouble()) {
    instance.setParam(name, parseNumber(value, "value of " + name));
  } else if (param->type() == kOfxParamTypeChoice) {
    instance.setChoice(name, choiceIndex(*param, value));
  } else {
    throw std::runtime_error("parameter " + name + " of type " + param->type() + " cannot be set here");
  }
  std::cout << "param " << name << " = " << value << "\n";
}

int ioSpaceOf(const testhost::Instance& instance, double time) {
  bool known = instance.node().findParam(kIoSpaceParam) != nullptr;
  return known ? static_cast<int>(instance.paramValue(kIoSpaceParam, time)) : 1;
}

testhost::Image sourceImage(const Options& options, int ioSpace) {
  if (options.input == "chart")
    return testhost::makeTestChart(options.width, options.height, linearToIoSpace(ioSpace));
  return testhost::readExr(options.input);
}

void renderOnce(testhost::Instance& instance, const Options& options) {
  testhost::RenderRequest request;
  request.time = options.time;
  request.backend = options.backend;
  auto start = std::chrono::steady_clock::now();
  OfxStatus status = instance.render(request);
  auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::cout << "render took " << elapsed.count() << " ms\n";
  report("render", status);
  if (instance.outstandingImages() != 0) {
    std::cout << "warning: " << instance.outstandingImages() << " images were not released\n";
  }
}

// Says what it writes before a write that may take a while, and how long it took.
void writeFile(const std::string& path, const std::function<void()>& write) {
  std::cout << "writing " << path << " ..." << std::endl;
  auto start = std::chrono::steady_clock::now();
  write();
  auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::cout << "wrote " << path << " in " << elapsed.count() << " ms\n";
}

void writeResults(const testhost::Image& output, const Options& options, int ioSpace) {
  if (!options.output.empty()) writeFile(options.output, [&] { testhost::writeExr(options.output, output); });
  if (!options.png.empty())
    writeFile(options.png, [&] {
      testhost::writePngPreview(options.png, output, emulsiahost::ioSpaceToDisplay(ioSpace));
    });
}

void renderWithEffect(testhost::Effect& effect, const Options& options) {
  report("describe in filter context", effect.describeInContext(kOfxImageEffectContextFilter));
  report("describe in general context", effect.describeInContext(kOfxImageEffectContextGeneral));
  OfxStatus status = kOfxStatFailed;
  std::unique_ptr<testhost::Instance> instance = effect.createInstance(options.context, &status);
  report("create instance (" + options.context + ")", status);
  for (const auto& [name, value] : options.params) applyParam(*instance, name, value);
  int ioSpace = ioSpaceOf(*instance, options.time);
  instance->setSourceImage(sourceImage(options, ioSpace));
  std::cout << "source " << instance->sourceImage().width() << "x" << instance->sourceImage().height()
            << ", I/O space " << ioSpace << "\n";
  renderOnce(*instance, options);
  writeResults(instance->outputImage(), options, ioSpace);
  report("destroy instance", instance->destroy());
}

void run(const Options& options) {
  std::string error;
  std::unique_ptr<testhost::PluginBinary> binary = testhost::PluginBinary::load(options.plugin, &error);
  if (!binary) throw std::runtime_error(error);
  std::cout << "loaded " << binary->filePath() << ": " << binary->pluginCount() << " plug-in(s)\n";
  testhost::HostOptions hostOptions;
  hostOptions.cpuCount = options.threads;
  testhost::Host host(hostOptions);
  OfxStatus status = kOfxStatFailed;
  std::unique_ptr<testhost::Effect> effect = host.loadEffect(*binary, 0, &status);
  report(std::string("load and describe ") + binary->plugin(0).pluginIdentifier, status);
  renderWithEffect(*effect, options);
  report("unload", effect->unload());
  for (const testhost::Message& message : host.messages()) {
    std::cout << "message " << message.type << ": " << message.text << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    run(parseArguments(argc, argv));
    return EXIT_SUCCESS;
  } catch (const UsageError& error) {
    std::cerr << "emulsia-host: " << error.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "emulsia-host: error: " << error.what() << "\n";
    return EXIT_FAILURE;
  }
}
