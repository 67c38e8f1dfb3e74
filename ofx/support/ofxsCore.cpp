/*
 * Translates between OFX strings and support enums, turns failed suite statuses into exceptions,
 * and keeps an optional log file. Each enum has one table that serves both directions, so a new
 * row reaches both lookups. The log functions share one file pointer behind a mutex that is not
 * recursive, so none of them may call another while holding it. Printing does nothing until the
 * log has been opened.
 */
#include "ofxsCore.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace OFX {

namespace {

// One table row; the names are string literals, so the pointers handed out stay valid for the
// whole run.
template <typename Enum>
struct NamedValue {
  Enum value;
  const char* name;
};

const NamedValue<BitDepthEnum> kBitDepths[] = {{eBitDepthNone, kOfxBitDepthNone},
                                               {eBitDepthUByte, kOfxBitDepthByte},
                                               {eBitDepthUShort, kOfxBitDepthShort},
                                               {eBitDepthHalf, kOfxBitDepthHalf},
                                               {eBitDepthFloat, kOfxBitDepthFloat}};
const NamedValue<PixelComponentEnum> kComponents[] = {{ePixelComponentNone, kOfxImageComponentNone},
                                                      {ePixelComponentRGBA, kOfxImageComponentRGBA},
                                                      {ePixelComponentRGB, kOfxImageComponentRGB},
                                                      {ePixelComponentAlpha, kOfxImageComponentAlpha}};
const NamedValue<ContextEnum> kContexts[] = {
    {eContextGenerator, kOfxImageEffectContextGenerator},   {eContextFilter, kOfxImageEffectContextFilter},
    {eContextTransition, kOfxImageEffectContextTransition}, {eContextPaint, kOfxImageEffectContextPaint},
    {eContextGeneral, kOfxImageEffectContextGeneral},       {eContextRetimer, kOfxImageEffectContextRetimer}};

// N is deduced from the array, so the loop follows the table's length. The caller chooses the
// result for a name without a row.
template <typename Enum, size_t N>
Enum enumOf(const NamedValue<Enum> (&table)[N], const std::string& name, Enum unknown) {
  for (const auto& entry : table)
    if (name == entry.name) return entry.value;
  return unknown;
}

template <typename Enum, size_t N>
const char* nameOf(const NamedValue<Enum> (&table)[N], Enum value) {
  for (const auto& entry : table)
    if (value == entry.value) return entry.name;
  // A value without a row, such as eBitDepthCustom, still yields a valid pointer and not null.
  return "";
}

}  // namespace

// An unlisted depth becomes the custom value and is not reported as an error.
BitDepthEnum mapBitDepthStringToEnum(const std::string& s) {
  return enumOf(kBitDepths, s, eBitDepthCustom);
}
const char* mapBitDepthEnumToString(BitDepthEnum e) {
  return nameOf(kBitDepths, e);
}
PixelComponentEnum mapPixelComponentStringToEnum(const std::string& s) {
  return enumOf(kComponents, s, ePixelComponentCustom);
}
const char* mapPixelComponentEnumToString(PixelComponentEnum e) {
  return nameOf(kComponents, e);
}
// Contexts have no custom value here, so an unknown name becomes eContextNone.
ContextEnum mapContextStringToEnum(const std::string& s) {
  return enumOf(kContexts, s, eContextNone);
}
const char* mapContextEnumToString(ContextEnum e) {
  return nameOf(kContexts, e);
}

namespace Exception {
Suite::Suite(OfxStatus status, std::string what) : status_(status), what_(std::move(what)) {
  // Builds a message from the number when none was given: status 8 reads "OFX suite error 8".
  if (what_.empty()) what_ = "OFX suite error " + std::to_string(status);
}
}  // namespace Exception

void throwSuiteStatusException(OfxStatus status) {
  throw Exception::Suite(status);
}

// Anything but kOfxStatOK throws, including replies such as kOfxStatReplyDefault, so use it for
// suite calls and not for action answers.
void throwOnFailure(OfxStatus status) {
  if (status != kOfxStatOK) throwSuiteStatusException(status);
}

namespace Log {
namespace {
std::mutex logMutex;
FILE* logFile = nullptr;
}  // namespace

bool open() {
  std::lock_guard<std::mutex> lock(logMutex);
  // A second call keeps the file that is already open.
  if (!logFile) {
    const char* name = std::getenv("OFX_PLUGIN_LOGFILE");
    // An unset or empty variable leaves logging off. Append mode preserves earlier runs.
    if (name && *name) logFile = std::fopen(name, "a");
  }
  return logFile != nullptr;
}

void close() {
  std::lock_guard<std::mutex> lock(logMutex);
  if (logFile) std::fclose(logFile);
  // Clearing the pointer makes later prints return early and allows the log to be opened again.
  logFile = nullptr;
}

// The answer can be outdated once the lock is released, which is why print tests the pointer
// itself.
bool isOpen() {
  std::lock_guard<std::mutex> lock(logMutex);
  return logFile != nullptr;
}

void print(const char* format, ...) {
  std::lock_guard<std::mutex> lock(logMutex);
  if (!logFile) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(logFile, format, args);
  va_end(args);
  std::fputc('\n', logFile);
  // Flushing each line keeps it available if the host process crashes afterwards.
  std::fflush(logFile);
}
}  // namespace Log

}  // namespace OFX
