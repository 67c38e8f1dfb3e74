// emulsia-host: loads an OFX bundle, renders one frame through the test host
// and writes the result as OpenEXR and as a PNG preview, or lists the effect's
// parameters.
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DisplayEncoding.h"
#include "IoSpace.h"
#include "Options.h"
#include "ParamList.h"
#include "StagedFile.h"
#include "testhost/Effect.h"
#include "testhost/Host.h"
#include "testhost/ImageFiles.h"
#include "testhost/PluginBinary.h"
#include "testhost/TestChart.h"

namespace {

using emulsiahost::Options;
using emulsiahost::StagedFile;

constexpr const char* kIoSpaceParam = "colorSpaceTransform";

// Prints the status before judging it, so a failing step still shows its code. The default reply
// counts as success because it only says that the plug-in left the action to the host's standard
// behaviour.
void report(const std::string& step, OfxStatus status) {
  std::cout << step << ": " << testhost::statusName(status) << "\n";
  if (status != kOfxStatOK && status != kOfxStatReplyDefault) throw std::runtime_error(step + " failed");
}

// Labels are tried before numbers, so an option labelled "2" wins over the index 2, and of two
// equal labels the first is taken. Text that matches no label has to parse as a whole number.
int choiceIndex(const testhost::Param& param, const std::string& value) {
  std::vector<std::string> options = param.props().strings(kOfxParamPropChoiceOption);
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i] == value) return static_cast<int>(i);
  }
  return emulsiahost::parseWhole(value, INT_MIN, INT_MAX, "choice value of " + param.name());
}

// The parameter's type selects the parser: doubles take a number, choices a label or index, and
// other types are refused. The echo comes last, so it appears only for a value that was handed to
// the instance.
void applyParam(testhost::Instance& instance, const std::string& name, const std::string& value) {
  testhost::Param* param = instance.node().findParam(name);
  if (param == nullptr) throw std::runtime_error("the effect has no parameter " + name);
  if (param->carriesDouble()) {
    instance.setParam(name, emulsiahost::parseNumber(value, "value of " + name));
  } else if (param->type() == kOfxParamTypeChoice) {
    instance.setChoice(name, choiceIndex(*param, value));
  } else {
    throw std::runtime_error("parameter " + name + " of type " + param->type() + " cannot be set here");
  }
  std::cout << "param " << name << " = " << value << "\n";
}

// Reads the parameter at the render time, so it has to run after the command line values are
// applied. An effect without this parameter gets index 1.
int ioSpaceOf(const testhost::Instance& instance, double time) {
  bool known = instance.node().findParam(kIoSpaceParam) != nullptr;
  return known ? static_cast<int>(instance.paramValue(kIoSpaceParam, time)) : 1;
}

// The input word "chart" is reserved for the generated chart, which is encoded for the given I/O
// space. Width and height matter only there; an EXR file brings its own size and its pixels are
// not converted here.
testhost::Image sourceImage(const Options& options, int ioSpace) {
  if (options.input == "chart")
    return testhost::makeTestChart(options.width, options.height, linearToIoSpace(ioSpace));
  return testhost::readExr(options.input);
}

void renderOnce(testhost::Instance& instance, const Options& options) {
  testhost::RenderRequest request;
  request.time = options.time;
  request.backend = options.backend;
  // The steady clock cannot jump when the system time is adjusted.
  auto start = std::chrono::steady_clock::now();
  OfxStatus status = instance.render(request);
  auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // The duration is printed before the status check, so a failed render reports it too.
  std::cout << "render took " << elapsed.count() << " ms\n";
  report("render", status);
  // Reached only after a successful render; images still held produce a warning and do not end the
  // run.
  if (instance.outstandingImages() != 0) {
    std::cout << "warning: " << instance.outstandingImages() << " images were not released\n";
  }
}

// Says what it writes before a write that may take a while, and how long it took.
void writeTimed(const StagedFile& file, const std::function<void(const std::string&)>& writeTo) {
  // std::endl flushes, so the line is visible while the write is still running.
  std::cout << "writing " << file.path() << " ..." << std::endl;
  const auto start = std::chrono::steady_clock::now();
  file.write(writeTo);
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::cout << "written in " << elapsed.count() << " ms\n";
}

// Both files are complete before either replaces an earlier one.
void writeResults(const testhost::Image& output, const Options& options, int ioSpace) {
  // StagedFile can be neither copied nor moved, so the vector holds pointers. If a later write
  // throws, destroying the vector removes the staging files that were not committed.
  std::vector<std::unique_ptr<StagedFile>> files;
  if (!options.output.empty()) {
    files.push_back(std::make_unique<StagedFile>(options.output));
    writeTimed(*files.back(), [&](const std::string& path) { testhost::writeExr(path, output); });
  }
  if (!options.png.empty()) {
    files.push_back(std::make_unique<StagedFile>(options.png));
    writeTimed(*files.back(), [&](const std::string& path) {
      // Only the preview is given a display conversion; the EXR above receives the rendered image
      // unchanged.
      testhost::writePngPreview(path, output, emulsiahost::ioSpaceToDisplay(ioSpace));
    });
  }
  for (const std::unique_ptr<StagedFile>& file : files) {
    file->commit();
    std::cout << "wrote " << file->path() << "\n";
  }
}

// The order matters: parameters are set before the I/O space is read, the source depends on that
// space, and the output is written while the instance still exists. A failing destroy is therefore
// reported after the result files are in place.
void renderWithEffect(testhost::Effect& effect, const Options& options) {
  report("describe in filter context", effect.describeInContext(kOfxImageEffectContextFilter));
  report("describe in general context", effect.describeInContext(kOfxImageEffectContextGeneral));
  // Starting from a failure means that a status left unwritten is reported as one.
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

// Listing needs only the description of the chosen context, so no instance is created and nothing
// is rendered.
void listEffectParams(testhost::Effect& effect, const Options& options) {
  report("describe in context " + options.context, effect.describeInContext(options.context));
  emulsiahost::listParams(effect.contextDescriptor(options.context), std::cout);
}

// Locals are destroyed in reverse order, so the effect goes first, then the host, and the binary
// last. Keep the declarations in this order, because the effect comes from the host and was loaded
// from the binary.
void run(const Options& options) {
  std::string error;
  std::unique_ptr<testhost::PluginBinary> binary = testhost::PluginBinary::load(options.plugin, &error);
  if (!binary) throw std::runtime_error(error);
  std::cout << "loaded " << binary->filePath() << ": " << binary->pluginCount() << " plug-in(s)\n";
  testhost::HostOptions hostOptions;
  hostOptions.cpuCount = options.threads;
  testhost::Host host(hostOptions);
  OfxStatus status = kOfxStatFailed;
  // Index 0 selects the first plug-in, even when the binary reports several.
  std::unique_ptr<testhost::Effect> effect = host.loadEffect(*binary, 0, &status);
  report(std::string("load and describe ") + binary->plugin(0).pluginIdentifier, status);
  if (options.listParams)
    listEffectParams(*effect, options);
  else
    renderWithEffect(*effect, options);
  report("unload", effect->unload());
  // Printed after the unload, so messages sent during that step are included.
  for (const testhost::Message& message : host.messages()) {
    std::cout << "message " << message.type << ": " << message.text << "\n";
  }
}

}  // namespace

// Exit codes separate the outcomes: 2 with the usage text for a bad command line, EXIT_FAILURE for
// other errors. Requested help goes to standard output and counts as success. Handlers are tried
// in order, so the specific one stands first.
int main(int argc, char** argv) {
  try {
    const Options options = emulsiahost::parseArguments(argc, argv);
    if (options.help) {
      std::cout << emulsiahost::kUsage;
      return EXIT_SUCCESS;
    }
    run(options);
    return EXIT_SUCCESS;
  } catch (const emulsiahost::UsageError& error) {
    std::cerr << "emulsia-host: " << error.what() << "\n" << emulsiahost::kUsage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "emulsia-host: error: " << error.what() << "\n";
    return EXIT_FAILURE;
  }
}
