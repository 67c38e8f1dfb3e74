// Which conversion tables carry a render between its I/O space and the Kessa4 code values the
// film look works in: into Kessa4 before the detail sharpen, and out again around the print look.
#pragma once

enum class TableChoice {
  Bypass,          // no conversion
  EncodeLogCopy,   // a lin-range copy of the instance's encodeLogLUT
  DecodeLogCopy,   // a code-indexed copy of the instance's decodeLogLUT
  Kessa3ToKessa4,  // the instance's tables, by name
  Kessa4ToKessa3,
  LinToKessa4,
  Kessa3ToLin,
};

struct IoSpaceTables {
  TableChoice sharpenInput;  // I/O space to Kessa4, before the detail sharpen
  TableChoice lookInput;     // Kessa4 to the print look table's generation
  TableChoice lookOutput;    // the print look table's generation to the I/O space
};

// Values no option offers render as Kessa4/Tamra4, through no table at all.
IoSpaceTables ioSpaceTablesOf(int colorSpaceTransform);
