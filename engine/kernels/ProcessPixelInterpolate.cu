// Gate weave on CUDA: each plane resampled with the Lanczos filter about the frame's centre. The
// threads of a block share the weights: a sample's column depends only on x, its row only on y.
#include "CudaLaunch.h"
#include "LaunchFunctions.h"
#include "ProcessPixelInterpolate.h"
#include "WeaveMath.h"

namespace {

using namespace pixelmath;

constexpr int kBlock = 16;
constexpr int kTaps = 2 * kLanczosRadius + 1;

__device__ inline int clampTo(int i, int extent) {
  return i < 0 ? 0 : (i > extent - 1 ? extent - 1 : i);
}

__global__ void lanczos(float* dst, const float* src, int width, int height, float x_center, float y_center,
                        float zoom_factor) {
  __shared__ float columnWeights[kTaps][kBlock];
  __shared__ float rowWeights[kTaps][kBlock];
  const int tx = static_cast<int>(threadIdx.x);
  const int ty = static_cast<int>(threadIdx.y);
  const int x = static_cast<int>(blockIdx.x) * kBlock + tx;
  const int y = static_cast<int>(blockIdx.y) * kBlock + ty;
  const float sx = lanczosPositionCuda(x, static_cast<float>(width), zoom_factor, x_center);
  const float sy = lanczosPositionCuda(y, static_cast<float>(height), zoom_factor, y_center);
  const int x0 = static_cast<int>(floorf(sx));
  const int y0 = static_cast<int>(floorf(sy));

  // Threads outside the image compute weights too: every thread takes part in the barrier.
  if (ty < kTaps) columnWeights[ty][tx] = lanczosTapWeightGpu(sx, x0, ty);
  if (tx < kTaps) rowWeights[tx][ty] = lanczosTapWeightGpu(sy, y0, tx);
  __syncthreads();
  if (x >= width || y >= height) return;

  float sum = 0.0f;
  float total = 0.0f;
  for (int j = 0; j < kTaps; ++j) {
    const float* row = src + clampTo(y0 - kLanczosRadius + j, height) * width;
    for (int i = 0; i < kTaps; ++i) {
      const float w = columnWeights[i][tx] * rowWeights[j][ty];
      sum = lanczosAccumulateGpu(sum, w, row[clampTo(x0 - kLanczosRadius + i, width)]);
      total += w;
    }
  }
  dst[y * width + x] = sum / total;
}

}  // namespace

void runProcessPixelInterpolateCuda(cudaStream_t stream, const PlanarPixel& src, const PlanarPixel& dst,
                                    float weave, float amplitudeX, float amplitudeY, uint64_t frameIdx) {
  const int width = dst.width;
  const int height = dst.height;
  const KernelWeaveGeometry g = kernelWeaveGeometry(frameIdx, weave, amplitudeX, amplitudeY,
                                                    static_cast<float>(width), static_cast<float>(height));
  const dim3 grid((static_cast<unsigned>(width) + kBlock - 1) / kBlock,
                  (static_cast<unsigned>(height) + kBlock - 1) / kBlock, 1);
  launchPerPlane("lanczos", {&dst, &src}, [&](int c) {
    CUDA_LAUNCH(lanczos, grid, dim3(kBlock, kBlock, 1), stream)
    (cudaPlane(dst, c), cudaPlane(src, c), width, height, g.xCenter, g.yCenter, g.zoomFactor);
  });
}

void ProcessPixelInterpolate::processImagesCUDA() {
  runProcessPixelInterpolateCuda(static_cast<cudaStream_t>(_pCudaStream), values_.src, values_.dst,
                                 values_.weave, values_.amplitudeX, values_.amplitudeY, values_.frameIdx);
}
