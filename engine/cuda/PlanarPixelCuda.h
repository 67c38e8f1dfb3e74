// Planes in CUDA device memory on the render's stream, border 0. A plane whose allocation failed
// stays null (the failure is logged), and every launch that needs it is skipped.
#pragma once

#include <cuda_runtime_api.h>

#include "PlanarPixel.h"

class PlanarPixelCuda : public PlanarPixel {
 public:
  // Throws std::bad_alloc when a plane would hold 2^31 elements or more: the kernels index
  // planes in signed 32-bit arithmetic.
  PlanarPixelCuda(cudaStream_t stream, int width, int height);
  PlanarPixelCuda(const PlanarPixelCuda&) = delete;
  PlanarPixelCuda& operator=(const PlanarPixelCuda&) = delete;
  // Releases every plane, null or not, in stream order.
  ~PlanarPixelCuda() override;

 private:
  cudaStream_t stream_;
};
