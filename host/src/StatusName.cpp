/*
 * Turns a status code into text for messages by using the code as an index into a table.
 */
#include <string>

#include "testhost/Host.h"

namespace testhost {

std::string statusName(OfxStatus status) {
  // The order must follow the numeric OFX codes: 14 gives kOfxStatReplyDefault, while 15 or -1
  // falls back to "OfxStatus 15" or "OfxStatus -1".
  static const char* const kNames[] = {
      "kOfxStatOK",
      "kOfxStatFailed",
      "kOfxStatErrFatal",
      "kOfxStatErrUnknown",
      "kOfxStatErrMissingHostFeature",
      "kOfxStatErrUnsupported",
      "kOfxStatErrExists",
      "kOfxStatErrFormat",
      "kOfxStatErrMemory",
      "kOfxStatErrBadHandle",
      "kOfxStatErrBadIndex",
      "kOfxStatErrValue",
      "kOfxStatReplyYes",
      "kOfxStatReplyNo",
      "kOfxStatReplyDefault",
  };
  constexpr int kCount = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
  return status >= 0 && status < kCount ? kNames[status] : "OfxStatus " + std::to_string(status);
}

}  // namespace testhost
