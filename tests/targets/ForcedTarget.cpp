// Runs every test of a binary on one instruction set when EMULSIA_CPU_TARGET names it ("AVX3",
// "AVX2", "SCALAR"): the stages' dispatch then picks that build of their loops, in the engine
// linked into the tests and in the bundle, which shares the tests' Highway library. ctest runs a
// test and its copies on other instruction sets side by side, so each copy keeps its temporary
// files (the tests' logs) in a folder of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "hwy/highway.h"

namespace {

int64_t targetNamed(const std::string& name) {
  for (int64_t targets = HWY_TARGETS; targets != 0; targets &= targets - 1) {
    const int64_t target = targets & -targets;
    if (name == hwy::TargetName(target)) return target;
  }
  return 0;
}

class ForcedTarget : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* name = std::getenv("EMULSIA_CPU_TARGET");
    if (name == nullptr) return;
    const int64_t target = targetNamed(name);
    ASSERT_NE(target, 0) << "the stages are not built for " << name;
    ASSERT_NE(hwy::SupportedTargets() & target, 0) << "this processor does not run " << name;
    hwy::SetSupportedTargetsForTest(target);
    forced_ = true;
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("emulsia-" + std::string(name));
    std::filesystem::create_directories(folder);
    setenv("TEST_TMPDIR", (folder.string() + "/").c_str(), 1);
  }
  void TearDown() override {
    if (forced_) hwy::SetSupportedTargetsForTest(0);
  }

 private:
  bool forced_ = false;
};

const ::testing::Environment* const kForcedTarget = ::testing::AddGlobalTestEnvironment(new ForcedTarget);

}  // namespace
