// The command line of emulsia-host: what it asks for, checked before anything is loaded.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "testhost/Effect.h"

namespace emulsiahost {

extern const char* const kUsage;

// A command line the tool cannot act on; the message says which argument and what it wants.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  bool help = false;
  bool listParams = false;
  std::string plugin;
  std::string input = "chart";
  int width = 1920;
  int height = 1080;
  std::string output;
  std::string png;
  std::vector<std::pair<std::string, std::string>> params;
  testhost::Backend backend = testhost::Backend::CPU;
  unsigned threads = 0;  // 0: every hardware thread
  double time = 0.0;
  std::string context = kOfxImageEffectContextFilter;
};

// Throws UsageError. With --help nothing else is checked.
Options parseArguments(int argc, char** argv);

// A number as C++ reads it, NaN and infinity included; nothing may precede or follow it.
double parseNumber(const std::string& text, const std::string& what);
// A whole number in [min, max], nothing around it.
int parseWhole(const std::string& text, int min, int max, const std::string& what);

}  // namespace emulsiahost
