#pragma once

#include <vector>

namespace printlook {
// One RGB entry of a print look table, packed so that the engine can read a
// table as a plain array of floats (entry e at floats 3e, 3e + 1, 3e + 2). Its
// own namespace keeps it apart from CUDA's float3 of the same name.
struct float3 {
  float x, y, z;
};
static_assert(sizeof(float3) == 12, "print look entries must stay packed RGB triples");
}  // namespace printlook

// A 33 x 33 x 33 colour table: node (r, g, b) at ((r * 33) + g) * 33 + b, blue
// fastest. Inputs and outputs are code values of the table's generation.
using PrintLookTable = std::vector<printlook::float3>;

constexpr int kPrintLookSize = 33;

extern const PrintLookTable printLookPremiereTamra3;
extern const PrintLookTable printLookPremiereTamra4;
extern const PrintLookTable printLookClassicTamra3;
extern const PrintLookTable printLookClassicTamra4;
extern const PrintLookTable printLookLiveTamra3;
extern const PrintLookTable printLookLiveTamra4;
extern const PrintLookTable printLookReversalTamra3;
extern const PrintLookTable printLookReversalTamra4;
extern const PrintLookTable printLookBleachBypassTamra3;
extern const PrintLookTable printLookBleachBypassTamra4;

// The table of a print stock (0 Premiere, 1 Classic, 2 Live, 3 Reversal,
// 4 BleachBypass) in the generation of an I/O space (2 and 3 are Tamra3, every
// other value Tamra4); nullptr when the print stock has no table.
const PrintLookTable* findPrintLookTable(int printStock, int colorSpaceTransform);
