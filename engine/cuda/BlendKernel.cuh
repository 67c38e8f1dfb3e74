// The Blend kernel of the two detail filter modules, each of which gets its own copy: the filtered
// output mixed with the stage input by the stage amount.
#pragma once

#include "CudaLaunch.h"
#include "DetailMath.h"

namespace {

__global__ void Blend(float* dst, const float* src, int width, int height, float mix) {
  const int i = pixelOffset(width, height);
  if (i < 0) return;
  dst[i] = pixelmath::blendMixCuda(src[i], dst[i], 1.0f - mix, mix);
}

// output = (1 - mix) x input + mix x output on every plane; mix 1 keeps the output as it is.
void blendPlanes(cudaStream_t stream, const PlanarPixel& output, const PlanarPixel& input, float mix) {
  if (mix == 1.0f) return;
  launchPerPlane("Blend", {&output, &input}, [&](int c) {
    CUDA_LAUNCH(Blend, rowGrid(output.width, output.height), rowBlock(), stream)
    (cudaPlane(output, c), cudaPlane(input, c), output.width, output.height, mix);
  });
}

}  // namespace
