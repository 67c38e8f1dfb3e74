#include "KernelSources.h"
#include "OpenClBuffers.h"
#include "OpenClLaunch.h"
#include "OpenClStages.h"
#include "Process3DLUT.h"

namespace {

// An optional 1D table: null when bypass, or when its creation failed (skipped like an absent
// table by the kernel; the failure is noted).
cl_mem optionalTable(cl_command_queue queue, const Lut1D& table) {
  if (table.bypass) return nullptr;
  return allocOpenClBuffer(queue, table.table.size() * sizeof(float), table.table.data());
}

}  // namespace

void runProcess3DLUTOpenCl(cl_command_queue queue, int width, int height, float mix, const float* lut3d,
                           int lutSize, cl_mem src, cl_mem dst, const Lut1D& lut1d, const Lut1D& lut1din) {
  const OpenClKernel kernel(queue, kProcess3DLUTSource, "Process3DLUT");
  const int cube = lutSize * lutSize * lutSize;
  cl_mem table = allocOpenClBuffer(queue, static_cast<size_t>(cube > 0 ? cube : 0) * 12, lut3d);
  cl_mem output = optionalTable(queue, lut1d);
  cl_mem input = optionalTable(queue, lut1din);
  if (buffersPresent({src, dst, table})) {
    const cl_int isLinRange = lut1d.isLinRange ? 1 : 0;
    kernel.launch(rowGeometry(width, height), src, dst, table, output, input, isLinRange, width, height,
                  lutSize, mix);
  }
  // What was created, in the order of creation.
  for (cl_mem created : {table, output, input})
    if (created != nullptr) releaseOpenClBuffer(created);
}

// The render window's pixels, packed from the image's first pixel, graded in place.
void Process3DLUT::processImagesOpenCL() {
  const cl_mem image = static_cast<cl_mem>(values_.dstImage->getPixelData());
  runProcess3DLUTOpenCl(static_cast<cl_command_queue>(_pOpenCLCmdQ), _renderWindow.x2 - _renderWindow.x1,
                        _renderWindow.y2 - _renderWindow.y1, values_.mix, lut3d_.data(), values_.lutSize,
                        image, image, *values_.lut1d, *values_.lut1din);
}
