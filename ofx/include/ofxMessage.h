/* The message suite, version 1. */
#ifndef NOLT_OFX_MESSAGE_H
#define NOLT_OFX_MESSAGE_H

#include "ofxCore.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxMessageSuite "OfxMessageSuite"

#define kOfxMessageFatal "OfxMessageFatal"
#define kOfxMessageError "OfxMessageError"
#define kOfxMessageWarning "OfxMessageWarning"
#define kOfxMessageMessage "OfxMessageMessage"
#define kOfxMessageLog "OfxMessageLog"
/* The answer comes back as the returned status, kOfxStatReplyYes or kOfxStatReplyNo. */
#define kOfxMessageQuestion "OfxMessageQuestion"

typedef struct OfxMessageSuiteV1 {
  /* The format follows printf, so pass foreign text as an argument to "%s"; a percent sign inside
     it would otherwise be read as a conversion. */
  OfxStatus (*message)(void* handle, const char* messageType, const char* messageId, const char* format, ...);
} OfxMessageSuiteV1;

#ifdef __cplusplus
}
#endif

#endif
