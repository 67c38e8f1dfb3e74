/* The memory suite, version 1. */
#ifndef NOLT_OFX_MEMORY_H
#define NOLT_OFX_MEMORY_H

#include "ofxCore.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Passes raw memory blocks across a C function table: the block comes back through allocatedData,
   leaving the return value for the status. */
#define kOfxMemorySuite "OfxMemorySuite"

typedef struct OfxMemorySuiteV1 {
  OfxStatus (*memoryAlloc)(void* handle, size_t nBytes, void** allocatedData);
  OfxStatus (*memoryFree)(void* allocatedData);
} OfxMemorySuiteV1;

#ifdef __cplusplus
}
#endif

#endif
