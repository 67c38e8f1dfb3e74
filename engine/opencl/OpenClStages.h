// The OpenCL launch function of every stage: a free function taking the
// host's command queue first, then sizes, buffers and the stage's values. Each gets its kernels
// from the cache, brings host tables to the device, sets arguments and enqueues without waiting,
// and releases its temporary buffers after its last enqueue. Planes are PlanarPixel views of
// OpenCL buffers (border 0); images are cl_mem buffers of tightly packed float4 rows.
#pragma once

#include <cstdint>

#include "Lut1D.h"
#include "OpenCl.h"
#include "PlanarPixel.h"
#include "ProcessDrivingNoise.h"

// inputTop: where the I/O space's legal input ends, for the infinities made finite.
void runProcessConvertToPlanarOpenCl(cl_command_queue queue, int width, int height, int border, cl_mem src,
                                     void* const plane[3], float inputTop);

void runProcessConvertFromPlanarAlphaOpenCl(cl_command_queue queue, int width, int height, int border,
                                            void* const plane[3], cl_mem dst, cl_mem alpha);

// src -> dst through tmp, all three of one size; dst may be src.
void runProcessIMFilterOpenCl(cl_command_queue queue, const PlanarPixel& src, const PlanarPixel& tmp,
                              const PlanarPixel& dst, const float* const kernels[3], int kernelLen);

void runProcessRGBAFilterOpenCl(cl_command_queue queue, const PlanarPixel& input, const PlanarPixel& temp,
                                const PlanarPixel& output, const float* const kernels[3], int kernelLen,
                                float mix);

void runProcessRGBAFilterSharpenOpenCl(cl_command_queue queue, const PlanarPixel& input,
                                       const PlanarPixel& temp, const PlanarPixel& output,
                                       const float* const kernels[3], const float detailSharpScalar[3],
                                       int kernelLen, float mix, const float* decodeLogLUT,
                                       const Lut1D& inputLut);

void runProcessRGBAGainOpenCl(cl_command_queue queue, int width, int height, float mix, const float gain[3],
                              const float* encodeLogLUT, const PlanarPixel& blur, const PlanarPixel& target);

void runProcessDrivingNoiseOpenCl(cl_command_queue queue, const PlanarPixel& driving,
                                  const PlanarPixel& noise, const float* domain, int domainSize,
                                  const float* const slope[3], const float* const intercept[3],
                                  const MeanIntraCorrelation& meanIntraCorrelation, uint32_t frameIdx);

void runProcessFilterNoiseOpenCl(cl_command_queue queue, const PlanarPixel& noise, const PlanarPixel& temp,
                                 const PlanarPixel& target, const float* const kernels[3], int kernelLen,
                                 float mix);

void runProcessPixelInterpolateOpenCl(cl_command_queue queue, const PlanarPixel& src, const PlanarPixel& dst,
                                      float weave, float amplitudeX, float amplitudeY, uint64_t frameIdx);

void runProcess3DLUTOpenCl(cl_command_queue queue, int width, int height, float mix, const float* lut3d,
                           int lutSize, cl_mem src, cl_mem dst, const Lut1D& lut1d, const Lut1D& lut1din);
