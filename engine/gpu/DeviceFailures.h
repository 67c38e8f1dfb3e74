// The GPU back ends log a failed device call and go on, so that one failure does not stop a
// render half-way; but a render in which any failed must not be reported as good. Failures are
// counted for the thread that makes the call: GPU work is enqueued from the render's own thread.
#pragma once

// Called by the back ends wherever they log a failure or skip a launch.
void noteDeviceFailure();

// Sees the failures noted on this thread from its construction on; one per render.
class DeviceFailureWatch {
 public:
  DeviceFailureWatch();
  bool anyFailed() const;

 private:
  unsigned long long start_;
};
