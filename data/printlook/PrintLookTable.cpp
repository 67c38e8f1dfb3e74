/*
 * Selects a print look by stock and gamut generation. Only the stock is range-checked, because
 * every I/O space number maps to column 0 or 1.
 */
#include "PrintLookTable.h"

#include "IoSpace.h"

namespace {

constexpr int kPrintStockCount = 5;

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
  // Stock 3 with I/O space 2 reads row 3, column 1: printLookReversalTamra3.
  return kTables[printStock][isTamra3Space(colorSpaceTransform) ? 1 : 0];
}
