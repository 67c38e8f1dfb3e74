/*
 * Sharpens in a chain of launches: an optional table conversion of the input, the filter, a
 * subtraction, an optional blend and a final table on the output. Each step reads what the one
 * before it wrote, and no launch waits on an event, so the order of the calls and of the queue is
 * essential. The input planes themselves are changed when the first table is active.
 */
#include "KernelSources.h"
#include "LutLookup.h"
#include "OpenClBuffers.h"
#include "OpenClLaunch.h"
#include "OpenClStages.h"
#include "ProcessRGBAFilterSharpen.h"

namespace {

// One in-place table kernel (ApplyLUT or ApplyInvLUT) over the three planes, the table brought to
// the device for these launches only.
void applyTable(cl_command_queue queue, const PlanarPixel& planes, const char* name, const float* table,
                size_t entries) {
  const OpenClKernel kernel(queue, kProcessRGBAFilterSharpenSource, name);
  // The table is created once and shared by the three launches; if that fails, each plane is
  // skipped and keeps its values.
  cl_mem device = allocOpenClBuffer(queue, entries * sizeof(float), table);
  const LaunchGeometry geometry = rowGeometry(planes.width, planes.height);
  for (int c = 0; c < 3; ++c) {
    const cl_mem plane = planeOf(planes, c);
    if (!buffersPresent({plane, device})) continue;
    kernel.launch(geometry, plane, device, planes.width, planes.height);
  }
  if (device != nullptr) releaseOpenClBuffer(device);
}

}  // namespace

void runProcessRGBAFilterSharpenOpenCl(cl_command_queue queue, const PlanarPixel& input,
                                       const PlanarPixel& temp, const PlanarPixel& output,
                                       const float* const kernels[3], const float detailSharpScalar[3],
                                       int kernelLen, float mix, const float* decodeLogLUT,
                                       const Lut1D& inputLut) {
  // Runs in place and before the filter, so that the filter, the subtraction and the blend all see
  // the converted input.
  if (!inputLut.bypass)
    applyTable(queue, input, inputLut.isLinRange ? "ApplyInvLUT" : "ApplyLUT", inputLut.table.data(),
               inputLut.table.size());
  runProcessIMFilterOpenCl(queue, input, temp, output, kernels, kernelLen);

  const OpenClKernel subtract(queue, kProcessRGBAFilterSharpenSource, "Subtract");
  // Output holds the filtered planes here and is overwritten with the result, each channel using
  // its own scalar.
  launchPerPlane(subtract, output, input, [detailSharpScalar](int c) { return detailSharpScalar[c]; });
  // With mix exactly 1 the subtraction's result stands as it is and the blend kernel is not
  // fetched.
  if (mix != 1.0f) {
    const OpenClKernel blend(queue, kProcessRGBAFilterSharpenSource, "Blend");
    launchPerPlane(blend, output, input, [mix](int) { return mix; });
  }
  // Comes last because the steps above work on values not yet passed through this table.
  // decodeLogLUT must supply kCodeIndexedEntries floats.
  applyTable(queue, output, "ApplyLUT", decodeLogLUT, static_cast<size_t>(pixelmath::kCodeIndexedEntries));
}

void ProcessRGBAFilterSharpen::processImagesOpenCL() {
  const ChannelTaps taps = kernels_.view();
  runProcessRGBAFilterSharpenOpenCl(static_cast<cl_command_queue>(_pOpenCLCmdQ), values_.input, values_.temp,
                                    values_.output, taps.taps, values_.detailSharpScalar,
                                    static_cast<int>(taps.length), values_.mix, values_.decodeLogLUT,
                                    *values_.inputLut);
}
