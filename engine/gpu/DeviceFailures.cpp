/*
 * Keeps a per-thread count that is never reset; a watch compares it with its starting value.
 */
#include "DeviceFailures.h"

namespace {
thread_local unsigned long long failuresOnThisThread = 0;
}  // namespace

void noteDeviceFailure() {
  ++failuresOnThisThread;
}

DeviceFailureWatch::DeviceFailureWatch() : start_(failuresOnThisThread) {}

bool DeviceFailureWatch::anyFailed() const {
  return failuresOnThisThread != start_;
}
