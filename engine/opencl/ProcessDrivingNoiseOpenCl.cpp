/*
 * Runs the driving noise kernel once for all three channels, with a piecewise table of domain,
 * slopes and intercepts uploaded for this call. The seven table buffers live from just before the
 * launch until just after it is enqueued. Their contents are copied at creation, so the host
 * arrays are free again on return.
 */
#include "KernelSources.h"
#include "OpenClBuffers.h"
#include "OpenClLaunch.h"
#include "OpenClStages.h"
#include "ProcessDrivingNoise.h"

void runProcessDrivingNoiseOpenCl(cl_command_queue queue, const PlanarPixel& driving,
                                  const PlanarPixel& noise, const float* domain, int domainSize,
                                  const float* const slope[3], const float* const intercept[3],
                                  const MeanIntraCorrelation& meanIntraCorrelation, uint32_t frameIdx) {
  // The struct is passed as one argument with its own sizeof, so padding or a fourth member would
  // no longer match the kernel's parameter.
  static_assert(sizeof(MeanIntraCorrelation) == 12, "the kernel takes three floats by value");
  const OpenClKernel kernel(queue, kProcessDrivingNoiseSource, "ProcessDrivingNoise");
  // One byte count serves all seven tables, so each slope and intercept array must hold at least
  // domainSize floats. A domainSize of 0 or less asks for empty buffers, which OpenCL refuses, and
  // the launch is skipped.
  const size_t bytes = static_cast<size_t>(domainSize > 0 ? domainSize : 0) * sizeof(float);
  // domain, then the slopes, then the intercepts; released in the same order.
  cl_mem tables[7] = {allocOpenClBuffer(queue, bytes, domain)};
  // Slopes take slots 1 to 3 and intercepts 4 to 6, so channel 2 has its slope in tables[3] and
  // its intercept in tables[6].
  for (int c = 0; c < 3; ++c) tables[1 + c] = allocOpenClBuffer(queue, bytes, slope[c]);
  for (int c = 0; c < 3; ++c) tables[4 + c] = allocOpenClBuffer(queue, bytes, intercept[c]);
  // The written noise planes come before the driving planes, the reverse of this function's own
  // parameter order.
  const cl_mem planes[6] = {planeOf(noise, 0),   planeOf(noise, 1),   planeOf(noise, 2),
                            planeOf(driving, 0), planeOf(driving, 1), planeOf(driving, 2)};
  if (buffersPresent({planes[0], planes[1], planes[2], planes[3], planes[4], planes[5], tables[0], tables[1],
                      tables[2], tables[3], tables[4], tables[5], tables[6]}))
    kernel.launch(rowGeometry(driving.width, driving.height), planes[0], planes[1], planes[2], planes[3],
                  planes[4], planes[5], tables[0], tables[1], tables[2], tables[3], tables[4], tables[5],
                  tables[6], driving.width, driving.height, domainSize, meanIntraCorrelation, frameIdx);
  // Null entries are passed over because their failure was already noted at creation.
  for (cl_mem table : tables)
    if (table != nullptr) releaseOpenClBuffer(table);
}

void ProcessDrivingNoise::processImagesOpenCL() {
  const float* slope[3] = {slope_[0].data(), slope_[1].data(), slope_[2].data()};
  const float* intercept[3] = {intercept_[0].data(), intercept_[1].data(), intercept_[2].data()};
  runProcessDrivingNoiseOpenCl(static_cast<cl_command_queue>(_pOpenCLCmdQ), values_.driving, values_.noise,
                               domain_.data(), static_cast<int>(domain_.size()), slope, intercept,
                               values_.meanIntraCorrelation, static_cast<uint32_t>(values_.frameIdx));
}
