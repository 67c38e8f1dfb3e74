/*
 * Loads plug-in binaries from different paths and checks that good ones report the probe, while
 * bad ones give a null result and an error text that says why.
 */
#include <gtest/gtest.h>

#include <string>

#include "testhost/PluginBinary.h"

namespace {

using testhost::PluginBinary;

class LoadablePaths : public ::testing::TestWithParam<const char*> {};

TEST_P(LoadablePaths, BundleDirectoryAndLibraryFileBothLoad) {
  std::string error;
  auto binary = PluginBinary::load(GetParam(), &error);
  ASSERT_NE(binary, nullptr) << error;
  EXPECT_EQ(binary->pluginCount(), 1);
  EXPECT_STREQ(binary->plugin(0).pluginIdentifier, "com.nolt.testhost.probe");
  // Even when the bundle directory was given, the path reported is that of the library file inside
  // it.
  EXPECT_EQ(binary->filePath(), PROBE_FILE);
}

INSTANTIATE_TEST_SUITE_P(Probe, LoadablePaths, ::testing::Values(PROBE_BUNDLE, PROBE_FILE));

struct Refusal {
  const char* path;
  // Only a part of the error text, searched for with find, so the host may put a path or other
  // words around it.
  const char* reason;
};

void PrintTo(const Refusal& refusal, std::ostream* os) {
  *os << refusal.path;
}

class RefusedBinaries : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedBinaries, AreRefusedWithTheReason) {
  std::string error;
  EXPECT_EQ(PluginBinary::load(GetParam().path, &error), nullptr);
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Binaries, RefusedBinaries,
    ::testing::Values(
        Refusal{NOT_OFX_FILE, "not an OFX plug-in (OfxGetNumberOfPlugins or OfxGetPlugin missing)"},
        Refusal{WRONG_API_FILE, "has API \"OfxOtherAPI\" version 1, expected \"OfxImageEffectPluginAPI\""},
        Refusal{"/nonexistent/Missing.ofx.bundle", "no plug-in library at"}));

}  // namespace
