/*
 * Splits an interleaved image into three planes with a single row-kernel launch. The destination
 * planes set the size, so the source has to hold at least that many tightly packed pixels.
 */
#include "KernelSources.h"
#include "OpenClLaunch.h"
#include "OpenClStages.h"
#include "ProcessConvertToPlanar.h"

void runProcessConvertToPlanarOpenCl(cl_command_queue queue, int width, int height, int /*border*/,
                                     cl_mem src, void* const plane[3], float inputTop) {
  const OpenClKernel kernel(queue, kProcessConvertToPlanarSource, "ProcessConvertToPlanar");
  const cl_mem dst0 = static_cast<cl_mem>(plane[0]);
  const cl_mem dst1 = static_cast<cl_mem>(plane[1]);
  const cl_mem dst2 = static_cast<cl_mem>(plane[2]);
  // One missing plane skips the whole launch, because the kernel writes all three at once.
  if (!buffersPresent({src, dst0, dst1, dst2})) return;
  // The argument order must match the kernel's parameter list, as launch numbers the arguments by
  // position.
  kernel.launch(rowGeometry(width, height), src, dst0, dst1, dst2, width, height, inputTop);
}

// The whole Source image into buffer A, whatever the render window.
void ProcessConvertToPlanar::processImagesOpenCL() {
  const PlanarPixel& dst = values_.dst;
  runProcessConvertToPlanarOpenCl(static_cast<cl_command_queue>(_pOpenCLCmdQ), dst.width, dst.height,
                                  dst.border, static_cast<cl_mem>(values_.srcImage->getPixelData()),
                                  dst.plane, values_.inputTop);
}
