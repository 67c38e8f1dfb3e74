/* The multithread suite, version 1. */
#ifndef NOLT_OFX_MULTITHREAD_H
#define NOLT_OFX_MULTITHREAD_H

#include "ofxCore.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lets a plug-in spread one function over several threads and guard shared data with mutexes,
   through a C function table. */
#define kOfxMultiThreadSuite "OfxMultiThreadSuite"

/* Opaque here: callers can hold and pass the pointer but not look inside. */
typedef struct OfxMutex* OfxMutexHandle;

/* A worker reports nothing back to the host; failures travel through customArg. */
typedef void(OfxThreadFunctionV1)(unsigned int threadIndex, unsigned int threadMax, void* customArg);

typedef struct OfxMultiThreadSuiteV1 {
  /* Every worker gets the same customArg, so func must pick its share of the work from threadIndex
     and threadMax. */
  OfxStatus (*multiThread)(OfxThreadFunctionV1 func, unsigned int nThreads, void* customArg);
  OfxStatus (*multiThreadNumCPUs)(unsigned int* nCPUs);
  OfxStatus (*multiThreadIndex)(unsigned int* threadIndex);
  /* Answers directly as an int, so 0 means no, not kOfxStatOK. */
  int (*multiThreadIsSpawnedThread)(void);
  OfxStatus (*mutexCreate)(OfxMutexHandle* mutex, int lockCount);
  OfxStatus (*mutexDestroy)(const OfxMutexHandle mutex);
  OfxStatus (*mutexLock)(const OfxMutexHandle mutex);
  OfxStatus (*mutexUnLock)(const OfxMutexHandle mutex);
  OfxStatus (*mutexTryLock)(const OfxMutexHandle mutex);
} OfxMultiThreadSuiteV1;

#ifdef __cplusplus
}
#endif

#endif
