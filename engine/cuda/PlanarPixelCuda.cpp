/*
 * Allocates the planes on one stream and frees them on that same stream.
 */
#include "PlanarPixelCuda.h"

#include <cstdint>
#include <limits>
#include <new>

#include "CudaMemory.h"

PlanarPixelCuda::PlanarPixelCuda(cudaStream_t stream, int width, int height) : stream_(stream) {
  // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 and pass the limit below.
  const uint64_t elements = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (width < 0 || height < 0 || elements > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    throw std::bad_alloc();
  this->width = width;
  this->height = height;
  border = 0;
  for (void*& p : plane) p = allocCudaBuffer(stream, elements * sizeof(float), nullptr);
}

PlanarPixelCuda::~PlanarPixelCuda() {
  for (void* p : plane) freeCudaBuffer(stream_, p);
}
