#include "PrintLookTable.h"

namespace {

constexpr int kPrintStockCount = 5;

bool isTamra3(int colorSpaceTransform) {
  // Only the two Tamra3 I/O spaces select the older generation; anything else,
  // including values no option produces, falls back to Tamra4.
  // The subtraction is done unsigned so that no value can overflow.
  return static_cast<unsigned>(colorSpaceTransform) - 2u <= 1u;
}

}  // namespace

const PrintLookTable* findPrintLookTable(int printStock, int colorSpaceTransform) {
  static const PrintLookTable* const kTables[kPrintStockCount][2] = {
      {&printLookPremiereTamra4, &printLookPremiereTamra3},
      {&printLookClassicTamra4, &printLookClassicTamra3},
      {&printLookLiveTamra4, &printLookLiveTamra3},
      {&printLookReversalTamra4, &printLookReversalTamra3},
      {&printLookBleachBypassTamra4, &printLookBleachBypassTamra3},
  };
  if (printStock < 0 || printStock >= kPrintStockCount) {
    return nullptr;
  }
  return kTables[printStock][isTamra3(colorSpaceTransform) ? 1 : 0];
}
