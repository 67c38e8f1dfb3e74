/*
 * Maps a stock number to the address of a constant profile; callers must handle nullptr outside 0
 * to 3.
 */
#include "NegStockProfile.h"

const NegStockProfile* findNegStockProfile(int negStock) {
  switch (negStock) {
    case 0:
      return &negStockProfile500T;
    case 1:
      return &negStockProfile200T;
    case 2:
      return &negStockProfile50D;
    case 3:
      return &negStockProfileUnlisted;
    default:
      return nullptr;
  }
}
