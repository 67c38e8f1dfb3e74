// The stages as the CUDA and OpenCL comparison runs them: each makes its inputs from the image size
// alone, runs on the back end it is given, and returns what the stage left, each result with the
// bound that the differences between the two back ends' kernels allow.
#pragma once

#include <cstdint>

#include "CudaVsOpenClTesting.h"

Results convertToPlanarOn(GpuBackEnd& gpu, const OddSize& size);
Results convertFromPlanarAlphaOn(GpuBackEnd& gpu, const OddSize& size);

// None: no 1D tables. CodeIndexed: both tables code-indexed. LinRangeOutput: the output table lin-range.
enum class LookTables { None, CodeIndexed, LinRangeOutput };
Results printLookOn(GpuBackEnd& gpu, const OddSize& size, LookTables tables);

Results halationGainOn(GpuBackEnd& gpu, const OddSize& size);

// Flat grain curves and no coupling, or sloped curves and coupled channels.
enum class Grain { Flat, Shaped };
Results grainNoiseOn(GpuBackEnd& gpu, const OddSize& size, Grain grain);

Results separableFilterOn(GpuBackEnd& gpu, const OddSize& size);
Results blurOn(GpuBackEnd& gpu, const OddSize& size, float mix);

enum class SharpenInput { CodeIndexed, LinRange };
Results sharpenOn(GpuBackEnd& gpu, const OddSize& size, SharpenInput input, float mix);

Results grainFilterOn(GpuBackEnd& gpu, const OddSize& size, float mix);
Results weaveOn(GpuBackEnd& gpu, const OddSize& size, uint64_t frame, float weave);
