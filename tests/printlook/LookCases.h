/*
 * Pairs each generated print table with the description file it must agree with and supplies the
 * fixture for parameterised tests. For each test, the fixture reads the description afresh and
 * gives access to the compiled table beside it.
 */
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "LookDescription.h"
#include "PrintLookTable.h"

// The ten tables beside the descriptions they were generated from, for the
// tests that check a table against what its look states.

using printlook::float3;

inline constexpr int kEntryCount = kPrintLookSize * kPrintLookSize * kPrintLookSize;

// Channels count 0, 1, 2 for x, y, z, matching the channel indices in a description; any value
// other than 0 or 1 reads z.
inline float channelOf(const float3& entry, int channel) {
  return channel == 0 ? entry.x : channel == 1 ? entry.y : entry.z;
}

// Points at a table with static storage and owns nothing, so copies are cheap.
struct LookCase {
  const char* file;
  const char* tableName;
  const PrintLookTable* table;
};

// Test listings name the case by its table rather than by its bytes.
inline void PrintTo(const LookCase& look, std::ostream* os) {
  *os << look.tableName;
}

inline const LookCase kLooks[] = {
    {"premiere_tamra3.look", "printLookPremiereTamra3", &printLookPremiereTamra3},
    {"premiere_tamra4.look", "printLookPremiereTamra4", &printLookPremiereTamra4},
    {"classic_tamra3.look", "printLookClassicTamra3", &printLookClassicTamra3},
    {"classic_tamra4.look", "printLookClassicTamra4", &printLookClassicTamra4},
    {"live_tamra3.look", "printLookLiveTamra3", &printLookLiveTamra3},
    {"live_tamra4.look", "printLookLiveTamra4", &printLookLiveTamra4},
    {"reversal_tamra3.look", "printLookReversalTamra3", &printLookReversalTamra3},
    {"reversal_tamra4.look", "printLookReversalTamra4", &printLookReversalTamra4},
    {"bleachbypass_tamra3.look", "printLookBleachBypassTamra3", &printLookBleachBypassTamra3},
    {"bleachbypass_tamra4.look", "printLookBleachBypassTamra4", &printLookBleachBypassTamra4},
};

class PrintLookTableTest : public ::testing::TestWithParam<LookCase> {
 protected:
  // A file that cannot be opened throws here, which fails the test before its body runs.
  void SetUp() override {
    look_ = readLookDescription(std::string(PRINTLOOK_LOOKS_DIR) + "/" + GetParam().file);
  }

  const PrintLookTable& table() const { return *GetParam().table; }

  LookDescription look_;
};

// GoogleTest accepts only unique names of letters, digits and underscores, so the table name
// serves where the file name, with its dot, would not.
inline std::string lookCaseName(const ::testing::TestParamInfo<LookCase>& info) {
  return info.param.tableName;
}
