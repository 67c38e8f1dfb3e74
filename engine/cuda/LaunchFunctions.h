// The launch functions of the stages on the host's CUDA stream, one per stage; each uploads the
// tables its kernels read, launches them over whole planes or images, checks every launch but the
// planar conversions', and frees what it uploaded.
#pragma once

#include <cuda_runtime_api.h>

#include <cstdint>

#include "Lut1D.h"
#include "PlanarPixel.h"
#include "ProcessDrivingNoise.h"
#include "ProcessIMFilter.h"

// The separable filter src -> dst through tmp, clamped to the edges; dst may be src.
void runProcessIMFilterCuda(cudaStream_t stream, const PlanarPixel& src, const PlanarPixel& tmp,
                            const PlanarPixel& dst, const ChannelTaps& kernels);

void runProcessRGBAFilterCuda(cudaStream_t stream, const PlanarPixel& input, const PlanarPixel& temp,
                              const PlanarPixel& output, const ChannelTaps& kernels, float mix);

void runProcessRGBAFilterSharpenCuda(cudaStream_t stream, const PlanarPixel& input, const PlanarPixel& temp,
                                     const PlanarPixel& output, const ChannelTaps& kernels,
                                     const float detailSharpScalar[3], float mix, const float* decodeLogLUT,
                                     const Lut1D& inputLut);

void runProcessRGBAGainCuda(cudaStream_t stream, int width, int height, float mix, const float gain[3],
                            const float* encodeLogLUT, const PlanarPixel& blur, const PlanarPixel& target);

// The grain model's tables: `domainSize` axis entries, and as many slopes and intercepts per channel.
struct GrainTables {
  const float* domain;
  int domainSize;
  const float* slope[3];
  const float* intercept[3];
};

void runProcessDrivingNoiseCuda(cudaStream_t stream, const PlanarPixel& driving, const PlanarPixel& noise,
                                const GrainTables& tables, const MeanIntraCorrelation& meanIntraCorrelation,
                                uint32_t frameIdx);

void runProcessFilterNoiseCuda(cudaStream_t stream, const PlanarPixel& noise, const PlanarPixel& temp,
                               const PlanarPixel& target, const ChannelTaps& kernels, float mix);

void runProcessPixelInterpolateCuda(cudaStream_t stream, const PlanarPixel& src, const PlanarPixel& dst,
                                    float weave, float amplitudeX, float amplitudeY, uint64_t frameIdx);

// Images are device buffers of tightly packed float4 rows, `width` pixels to a row. Non-finite
// Source values become finite as on the CPU (finiteInput up to inputTop).
void runProcessConvertToPlanarCuda(cudaStream_t stream, int width, int height, int border, const void* src,
                                   void* const plane[3], float inputTop);

void runProcessConvertFromPlanarAlphaCuda(cudaStream_t stream, int width, int height, int border,
                                          void* const plane[3], void* dst, const void* alpha);

// A bypass table is passed to the kernel as no table.
void runProcess3DLUTCuda(cudaStream_t stream, int width, int height, float mix, const float* lut3d,
                         int lutSize, const void* src, void* dst, const Lut1D& lut1d, const Lut1D& lut1din);
