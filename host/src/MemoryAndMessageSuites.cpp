/*
 * Backs the OpenFX memory and message suites: allocations go to the active host's tracker, and
 * messages are formatted and recorded for later reading.
 */
#include <cstdarg>
#include <cstdio>
#include <string>

#include "HostInternals.h"
#include "Suites.h"

namespace testhost {
namespace {

OfxStatus memoryAlloc(void*, size_t bytes, void** data) {
  return Host::active().internals().memory.alloc(bytes, data);
}

OfxStatus memoryFree(void* data) {
  return Host::active().internals().memory.free(data);
}

std::string format(const char* format, va_list args) {
  // Measuring uses up an argument list, so it works on a copy and leaves args for the second pass.
  va_list measure;
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return {};
  // One extra byte for the terminator, cut off again below: "abc" measures 3, is written into 4
  // and ends up 3 long.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

OfxStatus message(void*, const char* type, const char* id, const char* formatText, ...) {
  if (type == nullptr || formatText == nullptr) return kOfxStatErrBadHandle;
  va_list args;
  va_start(args, formatText);
  std::string text = format(formatText, args);
  va_end(args);
  Host::active().internals().messages.add(Message{type, id != nullptr ? id : "", text});
  // A question is answered yes at once, without waiting for a user.
  return std::string(type) == kOfxMessageQuestion ? kOfxStatReplyYes : kOfxStatOK;
}

const OfxMemorySuiteV1 kMemorySuite = {memoryAlloc, memoryFree};
const OfxMessageSuiteV1 kMessageSuite = {message};

}  // namespace

const OfxMemorySuiteV1& memorySuite() {
  return kMemorySuite;
}
const OfxMessageSuiteV1& messageSuite() {
  return kMessageSuite;
}

}  // namespace testhost
