// emulsia_fuzz: renders seeded random cases through the test host and checks each one. A seed
// and a case number name one case for good; a failure prints both and how to run it alone.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Checks.h"
#include "FuzzCase.h"
#include "Rig.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>

// Undefined behaviour ends the run through abort(), so that the signal handler names the case:
// the undefined-behaviour runtime keeps death callbacks of its own.
extern "C" __attribute__((visibility("default"))) const char* __ubsan_default_options() {
  return "abort_on_error=1:print_stacktrace=1";
}
#endif

namespace {

using fuzz::Category;

constexpr const char* kUsage =
    "usage: emulsia_fuzz --bundle <bundle> [--seed N] [--cases N | --seconds S] [--case N]\n"
    "                    [--categories all|name,name...] [--keep-going]\n"
    "  --case N        run case N of the seed alone, whatever its category\n"
    "  --keep-going    count the findings of each category instead of stopping at the first,\n"
    "                  and show the smallest failing case of each\n";

// seconds, when above 0, overrides cases; first counts only together with single.
struct Options {
  std::string bundle;
  uint64_t seed = 1;
  uint64_t cases = 1000;
  double seconds = 0.0;  // when set, run until then instead of a number of cases
  bool single = false;
  uint64_t first = 0;
  std::string categories = "all";
  bool keepGoing = false;
};

// What a crash or a sanitizer report prints: the case it happened in, written without allocating.
char gCurrentCase[4096] = "before the first case";

// Uses nothing but write and strlen, since it runs inside a signal handler, when the heap may be
// broken or locked. The "!" is there because GCC warns about an ignored result of write even after
// a cast to void.
void printCurrentCase() {
  const char prefix[] = "\nemulsia_fuzz: died in ";
  (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
  (void)!write(STDERR_FILENO, gCurrentCase, std::strlen(gCurrentCase));
  (void)!write(STDERR_FILENO, "\n", 1);
}

// Restores the default action and raises the signal again, so the process still dies of it and the
// caller sees the real cause. Simply returning from a SIGSEGV would run the faulting instruction
// again.
void onFatalSignal(int signal) {
  printCurrentCase();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void reportDeaths() {
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, onFatalSignal);
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer by default ends the process itself after a report, without one of the
  // signals above, so it needs this callback to name the case.
  __sanitizer_set_death_callback(printCurrentCase);
#endif
}

// stoull stops at the first character it can't use, so "10x" would read as 10; comparing the used
// length with the size rejects it. A number too large throws out_of_range, which main reports as
// an error without the usage text.
uint64_t parseCount(const std::string& text) {
  size_t used = 0;
  const unsigned long long value = std::stoull(text, &used);
  if (used != text.size()) throw std::invalid_argument(text);
  return value;
}

Options parseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // The one flag without a value, so it is handled before the next argument is taken. For the
    // others, a repeated flag keeps its last value.
    if (flag == "--keep-going") {
      options.keepGoing = true;
      continue;
    }
    if (i + 1 >= argc) throw std::invalid_argument(flag + " needs a value");
    const std::string value = argv[++i];
    if (flag == "--bundle") {
      options.bundle = value;
    } else if (flag == "--seed") {
      options.seed = parseCount(value);
    } else if (flag == "--cases") {
      options.cases = parseCount(value);
    } else if (flag == "--seconds") {
      options.seconds = static_cast<double>(parseCount(value));
    } else if (flag == "--case") {
      options.first = parseCount(value);
      options.single = true;
    } else if (flag == "--categories") {
      options.categories = value;
    } else {
      throw std::invalid_argument("unknown option " + flag);
    }
  }
  if (options.bundle.empty()) throw std::invalid_argument("--bundle is required");
  return options;
}

// Takes names separated by commas, where "all" adds the whole table. A category listed twice does
// no harm, as the result is only searched and printed.
std::vector<Category> enabledCategories(const std::string& text) {
  std::vector<Category> enabled;
  std::stringstream names(text);
  for (std::string name; std::getline(names, name, ',');) {
    bool known = false;
    for (const fuzz::CategoryInfo& info : fuzz::categoryTable()) {
      if (name == info.name || name == "all") enabled.push_back(info.category);
      known = known || name == info.name;
    }
    if (!known && name != "all") throw std::invalid_argument("unknown category " + name);
  }
  return enabled;
}

std::string namesOf(const std::vector<Category>& categories) {
  std::string names;
  for (Category category : categories)
    names += (names.empty() ? "" : ",") + std::string(fuzz::nameOf(category));
  return names;
}

struct Tally {
  int findings = 0;
  std::map<std::string, int> checks;
  std::string smallest;  // the failing case of the fewest Source pixels, in full
  long smallestArea = 0;
};

// Widening the width before the multiplication makes the product a long.
long areaOf(const OfxRectI& r) {
  return static_cast<long>(r.x2 - r.x1) * (r.y2 - r.y1);
}

class Run {
 public:
  // Reading the parameters makes the standard instance, so an effect that can't give one throws
  // here, before the first case. The options and the rig are kept by reference and must outlive
  // the run.
  Run(const Options& options, fuzz::Rig& rig) : options_(options), rig_(rig), space_(rig.paramSpace()) {}

  // False when a case failed and the run stops there.
  bool runCase(uint64_t index, const std::vector<Category>& enabled) {
    // The case must be made before it can be skipped, as its category is known only once drawn. A
    // skipped index is not counted as a case but still uses up one of --cases: with one of the
    // twelve categories enabled, 1000 indices render about 83 cases.
    const fuzz::FuzzCase c = fuzz::makeCase(options_.seed, index, space_);
    if (!options_.single && std::find(enabled.begin(), enabled.end(), c.category) == enabled.end())
      return true;
    ++cases_;
    const std::string header = "seed " + std::to_string(options_.seed) + " case " + std::to_string(index);
    // Written before the check starts, so that a crash inside it names this case. snprintf cuts
    // the text to the buffer, and the command to repeat the case comes first, so only the end of
    // the description can be lost.
    std::snprintf(gCurrentCase, sizeof gCurrentCase, "%s (alone: --seed %llu --case %llu) %s", header.c_str(),
                  static_cast<unsigned long long>(options_.seed), static_cast<unsigned long long>(index),
                  fuzz::describe(c).c_str());
    const std::optional<fuzz::Finding> finding = fuzz::checkCase(c, space_, rig_);
    if (!finding) return true;
    const std::string report = "FAIL " + header + ": " + finding->check + ": " + finding->detail + "\n  " +
                               fuzz::describe(c) + "\n  reproduce: emulsia_fuzz --bundle " + options_.bundle +
                               " --seed " + std::to_string(options_.seed) + " --case " +
                               std::to_string(index);
    Tally& tally = tallies_[fuzz::nameOf(c.category)];
    // The first finding is stored whatever its size, since smallestArea starts at 0 and no area
    // would be below it. Among equal areas the earliest case stays.
    if (tally.findings++ == 0 || areaOf(c.sourceBounds) < tally.smallestArea) {
      tally.smallest = report;
      tally.smallestArea = areaOf(c.sourceBounds);
    }
    ++tally.checks[finding->check];
    // Flushed at once, and left out with --keep-going, where summarise prints only the smallest
    // case of each category.
    if (!options_.keepGoing) std::cout << report << std::endl;
    return options_.keepGoing;
  }

  // The return value is the exit code: 0 without findings, 1 with any.
  int summarise(double seconds) const {
    std::cout << "seed " << options_.seed << ": " << cases_ << " cases, " << rig_.renders() << " renders in "
              << seconds << " s\n";
    if (tallies_.empty()) {
      std::cout << "no findings\n";
      return 0;
    }
    for (const auto& [category, tally] : tallies_) {
      std::cout << category << ": " << tally.findings << " failing cases;";
      for (const auto& [check, count] : tally.checks) std::cout << " " << check << " x" << count << ";";
      if (options_.keepGoing) std::cout << "\n  smallest: " << tally.smallest;
      std::cout << "\n";
    }
    return 1;
  }

 private:
  const Options& options_;
  fuzz::Rig& rig_;
  fuzz::ParamSpace space_;
  uint64_t cases_ = 0;
  std::map<std::string, Tally> tallies_;
};

int fuzzRun(const Options& options) {
  // Parsed before the bundle is loaded, so a misspelt category fails at once.
  const std::vector<Category> enabled = enabledCategories(options.categories);
  std::cout << "emulsia_fuzz: seed " << options.seed << ", categories " << namesOf(enabled) << std::endl;
  fuzz::Rig rig(options.bundle);
  Run run(options, rig);
  // Starts after the bundle is loaded and the parameters are read, so --seconds and the summary
  // measure the cases alone.
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  if (options.single) {
    // The result can be ignored, as summarise takes the exit code from the tallies.
    run.runCase(options.first, enabled);
  } else {
    // Indices start at 0 in each run, so a longer run of the same seed repeats the shorter one and
    // goes on from there. The clock is read between cases only, so the last one may end past the
    // limit.
    for (uint64_t index = 0; options.seconds > 0.0 ? elapsed() < options.seconds : index < options.cases;
         ++index)
      if (!run.runCase(index, enabled)) break;
  }
  return run.summarise(elapsed());
}

}  // namespace

int main(int argc, char** argv) {
  // Installed first, so that a death while the bundle loads is reported too, as "before the first
  // case".
  reportDeaths();
  try {
    // Bad arguments exit with 2, findings and other errors with 1. invalid_argument is itself a
    // std::exception, so its handler has to come first.
    return fuzzRun(parseArguments(argc, argv));
  } catch (const std::invalid_argument& error) {
    std::cerr << "emulsia_fuzz: " << error.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "emulsia_fuzz: error: " << error.what() << "\n";
    return 1;
  }
}
