// The trace log: written to the file OFX_PLUGIN_LOGFILE names, complete lines from concurrent
// renders, and nothing anywhere without the variable.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EffectFixture.h"
#include "ScratchFolder.h"
#include "testhost/Effect.h"
#include "testhost/Image.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLogVariable = "OFX_PLUGIN_LOGFILE";

// Gives each test an empty folder for its log and clears the variable afterwards, so that a later
// test in the same process does not inherit the path. GoogleTest calls TearDown after a failed
// assertion too.
class LogFile : public ScratchFolder {
 protected:
  LogFile() : ScratchFolder("emulsia_log_") {}
  void TearDown() override {
    unsetenv(kLogVariable);
    // The override replaces the base version, so without this call the folder would stay behind.
    ScratchFolder::TearDown();
  }

  // A file that does not exist gives an empty list, not an error.
  std::vector<std::string> linesOf(const fs::path& path) const {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
};

// Matches whole lines, so a message inside a longer line does not count.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The print stocks have indices 0 to 4, so 5 is one past the last and makes the render fail. The
// fixture is gone when this returns, before a caller reads the log.
OfxStatus renderUnsupportedPrintStock() {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  instance.setChoice("printStock", 5);
  return renderKeeping(instance, 0.5f);
}

TEST_F(LogFile, NamedFileTellsWhyARenderFailed) {
  const fs::path log = folder_ / "trace.log";
  setenv(kLogVariable, log.c_str(), 1);
  ASSERT_EQ(renderUnsupportedPrintStock(), kOfxStatFailed);
  const std::vector<std::string> lines = linesOf(log);
  EXPECT_TRUE(contains(lines, "Unsupported PrintStock."));
  EXPECT_TRUE(contains(lines, "Caught std::exception: Unsupported PrintStock."));
}

TEST_F(LogFile, NothingIsWrittenWithoutTheVariable) {
  unsetenv(kLogVariable);
  const fs::path before = fs::current_path();
  // A log opened under a relative name would land in the current folder, so the empty scratch
  // folder is made current for the render.
  fs::current_path(folder_);
  const OfxStatus status = renderUnsupportedPrintStock();
  // Restored before the assertion, which could leave the test while the process still sits in a
  // folder about to be removed.
  fs::current_path(before);
  ASSERT_EQ(status, kOfxStatFailed);
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(LogFile, AFileThatCannotBeOpenedChangesNoStatus) {
  // The folder "missing" is not created, so the file cannot be opened. Setenv copies the string,
  // so the temporary path may end here.
  setenv(kLogVariable, (folder_ / "missing" / "trace.log").c_str(), 1);
  EXPECT_EQ(renderUnsupportedPrintStock(), kOfxStatFailed);
  EffectFixture fixture;
  EXPECT_EQ(renderKeeping(fixture.instance(), 0.5f), kOfxStatOK);
}

// Instances rendering at the same time on their own threads write whole lines, each one once.
TEST_F(LogFile, ConcurrentRendersWriteWholeLines) {
  constexpr int kRenders = 4;
  const fs::path log = folder_ / "trace.log";
  setenv(kLogVariable, log.c_str(), 1);
  {
    EffectFixture fixture;
    ASSERT_EQ(fixture.effect().describeInContext(kOfxImageEffectContextFilter), kOfxStatOK);
    std::vector<std::unique_ptr<testhost::Instance>> instances;
    for (int i = 0; i < kRenders; ++i) {
      instances.push_back(fixture.effect().createInstance(kOfxImageEffectContextFilter));
      instances.back()->setSourceImage(testhost::Image(32, 16, {0.3f, 0.4f, 0.5f, 1.0f}));
    }
    // Starting from failure, a slot that no thread fills cannot pass for success. Each thread
    // writes its own element, so no lock is needed.
    std::vector<OfxStatus> statuses(kRenders, kOfxStatFailed);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRenders; ++i)
      threads.emplace_back([&, i] { statuses[i] = instances[i]->render({}); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(statuses, std::vector<OfxStatus>(kRenders, kOfxStatOK));
  }
  const std::vector<std::string> lines = linesOf(log);
  // Two messages run together on one line would equal neither, and the count would fall below 4.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "DONE"), kRenders);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ProcessConvertToPlanar"), kRenders);
}

}  // namespace
