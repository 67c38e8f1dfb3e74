// The separable filter on CUDA: imfilter filters along rows and stores its result transposed, so
// that a second launch over the transposed image filters the columns.
#include "CudaLaunch.h"
#include "FilterMath.h"
#include "LaunchFunctions.h"

namespace {

// Square tiles: each thread stores its sum in the block's tile, and after the barrier reads back
// the one of the thread mirrored across the diagonal. The extra column keeps the transposed reads
// off a single shared-memory bank.
constexpr int kTile = 32;

__device__ inline int clampIndex(int i, int last) {
  return i < 0 ? 0 : (i > last ? last : i);
}

__global__ void imfilter(float* dst, const float* src, const float* filterKernel, int width, int height,
                         int kernelLen) {
  __shared__ float tile[kTile][kTile + 1];
  const int tx = static_cast<int>(threadIdx.x);
  const int ty = static_cast<int>(threadIdx.y);
  const int tileX = static_cast<int>(blockIdx.x) * kTile;
  const int tileY = static_cast<int>(blockIdx.y) * kTile;

  // Threads outside the image filter a clamped row too: every thread stores into the tile.
  const float* row = src + clampIndex(tileY + ty, height - 1) * width;
  const int first = tileX + tx - kernelLen / 2;
  float sum = 0.0f;
  for (int i = 0; i < kernelLen; ++i)
    sum = pixelmath::filterTapGpu(sum, row[clampIndex(first + i, width - 1)], filterKernel[i]);
  tile[ty][tx] = sum;
  __syncthreads();

  const int x = tileX + ty;
  const int y = tileY + tx;
  if (y < height && x < width) dst[x * height + y] = tile[tx][ty];
}

dim3 tileGrid(int width, int height) {
  return dim3((static_cast<unsigned>(width) + kTile - 1) / kTile,
              (static_cast<unsigned>(height) + kTile - 1) / kTile, 1);
}

}  // namespace

void runProcessIMFilterCuda(cudaStream_t stream, const PlanarPixel& src, const PlanarPixel& tmp,
                            const PlanarPixel& dst, const ChannelTaps& kernels) {
  const int width = dst.width;
  const int height = dst.height;
  const int kernelLen = static_cast<int>(kernels.length);
  const size_t tapBytes = kernels.length * sizeof(float);
  // One weights buffer serves the three channels, uploaded again for each.
  auto* taps = static_cast<float*>(allocCudaBuffer(stream, tapBytes, nullptr));
  if (!buffersPresent({taps})) return;
  const dim3 block(kTile, kTile, 1);
  for (int c = 0; c < 3; ++c) {
    uploadCudaBuffer(stream, taps, tapBytes, kernels.taps[c]);
    if (buffersPresent({tmp.plane[c], src.plane[c]})) {
      CUDA_LAUNCH(imfilter, tileGrid(width, height), block, stream)
      (cudaPlane(tmp, c), cudaPlane(src, c), taps, width, height, kernelLen);
      checkKernelRun("imfilter");
    }
    if (buffersPresent({dst.plane[c], tmp.plane[c]})) {
      CUDA_LAUNCH(imfilter, tileGrid(height, width), block, stream)
      (cudaPlane(dst, c), cudaPlane(tmp, c), taps, height, width, kernelLen);
      checkKernelRun("imfilter");
    }
  }
  freeCudaBuffer(stream, taps);
}
