// The detail sharpen on CUDA: the input converted to Kessa4 code values, the unsharp mask over the
// separable filter, the blend with the input and the decode to scene-linear values.
#include "BlendKernel.cuh"
#include "CudaLaunch.h"
#include "DetailMath.h"
#include "LaunchFunctions.h"
#include "LutLookup.h"
#include "ProcessRGBAFilterSharpen.h"

namespace {

__global__ void Subtract(float* dst, const float* src, int width, int height, float detailSharpScalar) {
  const int i = pixelOffset(width, height);
  if (i < 0) return;
  dst[i] = pixelmath::unsharpCuda(src[i], dst[i], detailSharpScalar);
}

__global__ void ApplyInvLUT(float* dst, const float* lut, int width, int height) {
  const int i = pixelOffset(width, height);
  if (i < 0) return;
  dst[i] = pixelmath::lookupLinRangeCuda(lut, dst[i]);
}

__global__ void ApplyLUT(float* dst, const float* lut, int width, int height) {
  const int i = pixelOffset(width, height);
  if (i < 0) return;
  dst[i] = pixelmath::lookupCodeIndexedGpu(lut, dst[i]);
}

// Every plane of `planes` through a whole table, uploaded for these launches and freed after them.
void applyTable(cudaStream_t stream, const PlanarPixel& planes, const float* table, size_t entries,
                bool isLinRange) {
  auto* lut = static_cast<float*>(allocCudaBuffer(stream, entries * sizeof(float), table));
  if (buffersPresent({lut})) {
    const dim3 grid = rowGrid(planes.width, planes.height);
    if (isLinRange)
      launchPerPlane("ApplyInvLUT", {&planes}, [&](int c) {
        CUDA_LAUNCH(ApplyInvLUT, grid, rowBlock(), stream)
        (cudaPlane(planes, c), lut, planes.width, planes.height);
      });
    else
      launchPerPlane("ApplyLUT", {&planes}, [&](int c) {
        CUDA_LAUNCH(ApplyLUT, grid, rowBlock(), stream)
        (cudaPlane(planes, c), lut, planes.width, planes.height);
      });
  }
  freeCudaBuffer(stream, lut);
}

}  // namespace

void runProcessRGBAFilterSharpenCuda(cudaStream_t stream, const PlanarPixel& input, const PlanarPixel& temp,
                                     const PlanarPixel& output, const ChannelTaps& kernels,
                                     const float detailSharpScalar[3], float mix, const float* decodeLogLUT,
                                     const Lut1D& inputLut) {
  if (!inputLut.bypass)
    applyTable(stream, input, inputLut.table.data(), inputLut.table.size(), inputLut.isLinRange);
  runProcessIMFilterCuda(stream, input, temp, output, kernels);
  launchPerPlane("Subtract", {&output, &input}, [&](int c) {
    CUDA_LAUNCH(Subtract, rowGrid(output.width, output.height), rowBlock(), stream)
    (cudaPlane(output, c), cudaPlane(input, c), output.width, output.height, detailSharpScalar[c]);
  });
  blendPlanes(stream, output, input, mix);
  applyTable(stream, output, decodeLogLUT, pixelmath::kCodeIndexedEntries, false);
}

void ProcessRGBAFilterSharpen::processImagesCUDA() {
  runProcessRGBAFilterSharpenCuda(static_cast<cudaStream_t>(_pCudaStream), values_.input, values_.temp,
                                  values_.output, kernels_.view(), values_.detailSharpScalar, values_.mix,
                                  values_.decodeLogLUT, *values_.inputLut);
}
