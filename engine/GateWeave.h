// The gate-weave movement of a frame: two fixed tables of displacements indexed by the frame
// number, and the sampling geometry derived from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t kGateWeaveFrames = 240;

// Entry f displaces the sampling centre of every frame congruent to f modulo 240, in pixels at
// a weave amount and an amplitude of 1.
extern const std::array<float, kGateWeaveFrames> gateWeaveX;
extern const std::array<float, kGateWeaveFrames> gateWeaveY;

// Sampling centre of a frame in image coordinates, and the CPU's magnification: the reciprocal
// of the GPU kernels' zoom factor, which the CPU path divides by instead of multiplying.
struct WeaveGeometry {
  float xCenter;
  float yCenter;
  float zoom;
};

// w and h are the image size (border excluded) of the planes being resampled.
WeaveGeometry cpuWeaveGeometry(uint64_t frameIdx, float weave, float amplitudeX, float amplitudeY, float w,
                               float h);
