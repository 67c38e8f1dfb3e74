// Planar buffers on the OpenCL back end: three buffers of width x height floats in
// the context of the render's queue, border 0, created without initial data.
#pragma once

#include <memory>

#include "OpenCl.h"
#include "PlanarPixel.h"

class PlanarPixelOpenCl : public PlanarPixel {
 public:
  // A plane that cannot be created stays null (logged by allocOpenClBuffer); the stages skip every
  // launch that would use it. Throws std::bad_alloc for planes of 2^31 elements or more, which the
  // kernels' signed 32-bit indexes cannot address.
  PlanarPixelOpenCl(cl_command_queue queue, int width, int height);
  static std::unique_ptr<PlanarPixel> create(cl_command_queue queue, int width, int height);

  PlanarPixelOpenCl(const PlanarPixelOpenCl&) = delete;
  PlanarPixelOpenCl& operator=(const PlanarPixelOpenCl&) = delete;
  // Releases every plane, null or not; OpenCL keeps them until the work queued with them has run.
  ~PlanarPixelOpenCl() override;
};
