/*
 * Maps the I/O space choice to three table choices in one switch: linear Tamra3, for instance,
 * enters through LinToKessa4 and leaves through Kessa4ToKessa3 and then Kessa3ToLin.
 */
#include "IoSpaceTables.h"

#include "IoSpace.h"

IoSpaceTables ioSpaceTablesOf(int colorSpaceTransform) {
  switch (colorSpaceTransform) {
    case kIoSpaceLinearTamra4:
      return {TableChoice::EncodeLogCopy, TableChoice::Bypass, TableChoice::DecodeLogCopy};
    case kIoSpaceKessa3Tamra3:
      return {TableChoice::Kessa3ToKessa4, TableChoice::Kessa4ToKessa3, TableChoice::Bypass};
    case kIoSpaceLinearTamra3:
      return {TableChoice::LinToKessa4, TableChoice::Kessa4ToKessa3, TableChoice::Kessa3ToLin};
    default:
      return {TableChoice::Bypass, TableChoice::Bypass, TableChoice::Bypass};
  }
}
