// The command line a new user meets first: emulsia-host run as a program on the built effect.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  // Stays -1 if the tool could not be started or did not exit by itself, so it cannot be mistaken
  // for success.
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

ToolRun runTool(const std::string& arguments) {
  // popen hands the text to a shell, which splits the arguments at spaces, so a path with a space
  // in it would arrive as two. The redirection folds standard error into the one pipe that is
  // read.
  const std::string command = std::string(EMULSIA_HOST_TOOL) + " " + arguments + " 2>&1";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code: a normal exit with code 2 must be unpacked to
  // give 2, while an end by signal gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string withPlugin(const std::string& arguments) {
  return std::string("--plugin ") + EMULSIA_BUNDLE + " " + arguments;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string contentsOf(const fs::path& path) {
  // A file that cannot be opened yields an empty string rather than an error, so callers check
  // first that the run which writes it succeeded.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(Tool, HelpPrintsTheUsageAndSucceeds) {
  const ToolRun run = runTool("--help");
  EXPECT_EQ(run.exitCode, 0);
  // Searching backwards from position 0 can match nowhere but at the start, which makes this a
  // prefix test.
  EXPECT_EQ(run.output.rfind("usage: emulsia-host", 0), 0u) << run.output;
  EXPECT_TRUE(contains(run.output, "--list-params"));
}

TEST(Tool, BadValuesAreRefusedWithWhatIsWanted) {
  struct Case {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"--threads -1", "bad --threads: -1 (want a whole number from 1 to 1024)"},
      {"--threads 2.5", "bad --threads: 2.5 (want a whole number from 1 to 1024)"},
      {"--size 1.5x2.9", "bad --size: 1.5x2.9 (want WxH, whole numbers from 1 to 32768)"},
      {"--size 64x0", "bad --size: 64x0 (want WxH, whole numbers from 1 to 32768)"},
      {"--time nan", "bad --time: nan (want a finite number)"},
      {"--time -inf", "bad --time: -inf (want a finite number)"},
      {"--param colorSpaceTransform=1.5", "bad choice value of colorSpaceTransform: 1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The case's arguments come after a valid size, so the --size cases pass the option twice and
    // the later, bad one must still be refused. The absence of "render:" shows that the tool
    // stopped before reporting a render.
    const ToolRun run = runTool(withPlugin(std::string("--size 8x4 ") + c.arguments));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(contains(run.output, c.message)) << run.output;
    EXPECT_FALSE(contains(run.output, "render:")) << run.output;
  }
}

TEST(Tool, ListsTheParametersAsTheEffectDescribesThem) {
  const ToolRun run = runTool(withPlugin("--list-params"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The newline is part of each expected text, so extra words at the end of a line fail too:
  // "hidden" must follow detail and must not follow weave.
  for (const char* line : {
           "negStock  choice  default 0 (500T)  choices 0 500T, 1 200T, 2 50D  \"Grain (Negative Stock)\"\n",
           "detail  double  default 1  range 0 to 1  \"Detail\"  hidden\n",
           "weave  double  default 0  range 0 to 1  \"Gate Weave\"\n",
       })
    EXPECT_TRUE(contains(run.output, line)) << line << "\nin\n" << run.output;
  EXPECT_FALSE(contains(run.output, "Controls"));  // pages carry no value
}

class ToolOutput : public ScratchFolder {
 protected:
  ToolOutput() : ScratchFolder("emulsia_tool_") {}

  std::string writeBoth(const std::string& grain, const fs::path& png) const {
    return withPlugin("--size 16x8 --param grain=" + grain + " --output " + (folder_ / "out.exr").string() +
                      " --png " + png.string());
  }
};

TEST_F(ToolOutput, AFailedPreviewKeepsBothEarlierFiles) {
  ASSERT_EQ(runTool(writeBoth("1", folder_ / "out.png")).exitCode, 0);
  const std::string exr = contentsOf(folder_ / "out.exr");
  const std::string png = contentsOf(folder_ / "out.png");

  const fs::path unwritable = folder_ / "missing" / "out.png";
  // The parent folder of this path does not exist, so the preview cannot be written. Grain is now
  // 0 instead of 1, so an EXR replaced in spite of the failure would hold different bytes from the
  // earlier one.
  const ToolRun failed = runTool(writeBoth("0", unwritable));
  EXPECT_NE(failed.exitCode, 0);
  EXPECT_TRUE(contains(failed.output, "cannot write " + unwritable.string() + ": No such file or directory"))
      << failed.output;
  EXPECT_EQ(contentsOf(folder_ / "out.exr"), exr);
  EXPECT_EQ(contentsOf(folder_ / "out.png"), png);
  // The two entries are out.exr and out.png; a temporary file left behind would make three.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);  // no leftovers

  // Proves that grain 0 does change the EXR; without this, the equal bytes above could come from
  // two identical renders.
  ASSERT_EQ(runTool(writeBoth("0", folder_ / "out.png")).exitCode, 0);
  EXPECT_NE(contentsOf(folder_ / "out.exr"), exr);
}

TEST_F(ToolOutput, WriteErrorsSayWhy) {
  fs::create_directories(folder_ / "taken.exr");  // a folder where the file should go
  const ToolRun run = runTool(withPlugin("--size 8x4 --output " + (folder_ / "taken.exr").string()));
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(contains(run.output, "cannot replace " + (folder_ / "taken.exr").string() + ": Is a directory"))
      << run.output;
}

}  // namespace
