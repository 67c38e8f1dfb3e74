// Basic vocabulary of our OFX Support layer: enums, status exceptions and the log.
#pragma once

#include <exception>
#include <string>

#include "ofxCore.h"
#include "ofxImageEffect.h"

namespace OFX {

enum BitDepthEnum {
  eBitDepthNone = 0,
  eBitDepthUByte,
  eBitDepthUShort,
  eBitDepthHalf,
  eBitDepthFloat,
  eBitDepthCustom
};
enum PixelComponentEnum {
  ePixelComponentNone = 0,
  ePixelComponentRGBA,
  ePixelComponentRGB,
  ePixelComponentAlpha,
  ePixelComponentCustom
};
enum ContextEnum {
  eContextNone = 0,
  eContextGenerator,
  eContextFilter,
  eContextTransition,
  eContextPaint,
  eContextGeneral,
  eContextRetimer
};
enum FieldEnum { eFieldNone = 0, eFieldBoth, eFieldLower, eFieldUpper, eFieldSingle, eFieldDoubled };
enum DoubleTypeEnum {
  eDoubleTypePlain = 0,
  eDoubleTypeAngle,
  eDoubleTypeScale,
  eDoubleTypeTime,
  eDoubleTypeAbsoluteTime
};
enum InstanceChangeReason { eChangeUserEdit = 0, eChangePluginEdit, eChangeTime };

BitDepthEnum mapBitDepthStringToEnum(const std::string& s);
const char* mapBitDepthEnumToString(BitDepthEnum e);
PixelComponentEnum mapPixelComponentStringToEnum(const std::string& s);
const char* mapPixelComponentEnumToString(PixelComponentEnum e);
ContextEnum mapContextStringToEnum(const std::string& s);
const char* mapContextEnumToString(ContextEnum e);

namespace Exception {

// A suite call that failed: carries the status the dispatcher hands back to the host.
class Suite : public std::exception {
 public:
  explicit Suite(OfxStatus status, std::string what = {});
  OfxStatus status() const { return status_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  OfxStatus status_;
  std::string what_;
};

// The host answered kOfxStatErrUnknown for a property it does not know.
class PropertyUnknownToHost : public std::exception {
 public:
  explicit PropertyUnknownToHost(std::string name) : what_(std::move(name)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

// The host refused a property value (kOfxStatErrValue).
class PropertyValueIllegalToHost : public std::exception {
 public:
  explicit PropertyValueIllegalToHost(std::string name) : what_(std::move(name)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

// The host lacks a suite the plug-in cannot work without.
class HostInadequate : public std::exception {
 public:
  explicit HostInadequate(std::string what) : what_(std::move(what)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

}  // namespace Exception

[[noreturn]] void throwSuiteStatusException(OfxStatus status);
// Throws the status of a failed suite call as an Exception::Suite; kOfxStatOK passes.
void throwOnFailure(OfxStatus status);

// Whether inner lies wholly inside outer (half-open integer rectangles).
inline bool rectContains(const OfxRectI& outer, const OfxRectI& inner) {
  return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// Trace log, shared by every thread of the plug-in. Lines are written only while it is open, and
// it is open only between the load and unload actions of a host whose environment names a file
// in OFX_PLUGIN_LOGFILE; otherwise tracing costs a test. Lines are appended, so a reload keeps
// the earlier ones.
namespace Log {
// Opens the named file; false, and nothing written, when there is none or it cannot be opened.
bool open();
void close();
bool isOpen();
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace Log

}  // namespace OFX
