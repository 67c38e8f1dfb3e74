/*
 * Owns three equally sized plane buffers from construction to destruction. The size is checked
 * before the first allocation, so the exception leaves no buffer behind, although the destructor
 * does not run for a half-built object.
 */
#include "PlanarPixelOpenCl.h"

#include <cstdint>
#include <new>

#include "OpenClBuffers.h"

PlanarPixelOpenCl::PlanarPixelOpenCl(cl_command_queue queue, int width, int height) {
  // Multiplied in 64 bits, since 46341 x 46341 = 2,147,488,281 already exceeds the limit of 2^31 =
  // 2,147,483,648. A negative side counts as 0.
  const uint64_t elements =
      static_cast<uint64_t>(width > 0 ? width : 0) * static_cast<uint64_t>(height > 0 ? height : 0);
  if (elements >= (uint64_t{1} << 31)) throw std::bad_alloc();
  this->height = height;
  this->width = width;
  border = 0;
  // The byte count is the 32-bit element count times 4.
  const size_t bytes = static_cast<size_t>(static_cast<uint32_t>(elements)) * sizeof(float);
  for (void*& p : plane) p = allocOpenClBuffer(queue, bytes, nullptr);
}

std::unique_ptr<PlanarPixel> PlanarPixelOpenCl::create(cl_command_queue queue, int width, int height) {
  return std::make_unique<PlanarPixelOpenCl>(queue, width, height);
}

PlanarPixelOpenCl::~PlanarPixelOpenCl() {
  for (void* p : plane) releaseOpenClBuffer(static_cast<cl_mem>(p));
}
