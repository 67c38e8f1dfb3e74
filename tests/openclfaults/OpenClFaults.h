// Test seam over the real OpenCL driver: the executables that link this define the OpenCL entry
// points below themselves, count what passes through and forward every call to the ICD loader, so
// that the engine, or a plug-in bundle the executable loads (its exports let the bundle bind to
// them), runs on the real device while a test counts kernel builds or makes one call fail.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace openclfaults {

// Counters since the last reset; faults disarmed.
void reset();

// clBuildProgram calls, and the names passed to clCreateKernel, in call order.
int programBuilds();
std::vector<std::string> kernelsCreated();

// The next `times` programs whose source contains `marker` get a line that fails their build.
void breakBuildOfSourceWith(const std::string& marker, int times = 1);
// The text that line puts into the build log.
extern const char* const kInjectedBuildError;

// The next `times` buffers of exactly `bytes` are refused as if the device were out of memory.
void refuseBuffersOf(size_t bytes, int times = 1);
int buffersRefused();

}  // namespace openclfaults
