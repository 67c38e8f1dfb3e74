// The gate weave's centre and scale as the GPU launch functions pass them to the kernel lanczos
//: the CPU's centre, and the zoom factor by which the kernels multiply, where the CPU
// divides by its reciprocal.
#pragma once

#include <cstdint>

#include "ProcessPixelInterpolate.h"

struct GpuWeaveGeometry {
  float xCenter;
  float yCenter;
  float zoomFactor;
};

// w and h are the image size of the planes (GPU planes have no border).
inline GpuWeaveGeometry gpuWeaveGeometry(uint64_t frameIdx, float weave, float amplitudeX, float amplitudeY,
                                         float w, float h) {
  const WeaveGeometry centre = cpuWeaveGeometry(frameIdx, weave, amplitudeX, amplitudeY, w, h);
  const float t = weave + weave;
  const float byWidth = (w - t * amplitudeX) / w;
  const float byHeight = (h - t * amplitudeY) / h;
  return {centre.xCenter, centre.yCenter, byWidth < byHeight ? byWidth : byHeight};
}
