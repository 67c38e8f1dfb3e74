/*
 * Packs three planes and an alpha image into one interleaved image with a single row-kernel
 * launch. The processor method takes the size from the render window and the buffers from its
 * values, and the launch function checks them and enqueues without waiting.
 */
#include "KernelSources.h"
#include "OpenClLaunch.h"
#include "OpenClStages.h"
#include "ProcessConvertFromPlanarAlpha.h"

void runProcessConvertFromPlanarAlphaOpenCl(cl_command_queue queue, int width, int height, int /*border*/,
                                            void* const plane[3], cl_mem dst, cl_mem alpha) {
  const OpenClKernel kernel(queue, kProcessConvertFromPlanarAlphaSource, "ProcessConvertFromPlanarAlpha");
  const cl_mem src0 = static_cast<cl_mem>(plane[0]);
  const cl_mem src1 = static_cast<cl_mem>(plane[1]);
  const cl_mem src2 = static_cast<cl_mem>(plane[2]);
  if (!buffersPresent({src0, src1, src2, dst, alpha})) return;
  // The range is rounded up but the true size goes to the kernel: 1000 x 500 pixels launch 1024 x
  // 500 work-items, with width still 1000.
  kernel.launch(rowGeometry(width, height), src0, src1, src2, dst, alpha, width, height);
}

// The first (x2 - x1) x (y2 - y1) pixels of the Output, rows of the render window's width.
void ProcessConvertFromPlanarAlpha::processImagesOpenCL() {
  runProcessConvertFromPlanarAlphaOpenCl(
      static_cast<cl_command_queue>(_pOpenCLCmdQ), _renderWindow.x2 - _renderWindow.x1,
      _renderWindow.y2 - _renderWindow.y1, values_.src.border, values_.src.plane,
      static_cast<cl_mem>(values_.dstImage->getPixelData()),
      static_cast<cl_mem>(values_.alphaImage->getPixelData()));
}
