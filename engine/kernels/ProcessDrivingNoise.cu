// Grain noise on CUDA: one thread per pixel draws the three channels' noise, scales each by the
// grain curve at the driving value and couples them.
#include "CudaLaunch.h"
#include "GrainMath.h"
#include "LaunchFunctions.h"
#include "ProcessDrivingNoise.h"

namespace {

using namespace pixelmath;

__device__ inline float scaledNoise(float v, uint32_t seedKey, const float* domain, int domainSize,
                                    const float* slope, const float* intercept) {
  const int segment = findNearestNeighbourIndex(v, domain, domainSize);
  return noiseFromSeed(hash(seedKey)) * grainSigmaCuda(slope[segment], intercept[segment], v);
}

__global__ void ProcessDrivingNoise(float* dst0, float* dst1, float* dst2, const float* src0,
                                    const float* src1, const float* src2, const float* domain,
                                    const float* slope0, const float* slope1, const float* slope2,
                                    const float* intercept0, const float* intercept1, const float* intercept2,
                                    int width, int height, int domainSize,
                                    MeanIntraCorrelation meanIntraCorrelation, uint32_t frameIdx) {
  const int x = static_cast<int>(blockIdx.x * blockDim.x + threadIdx.x);
  const int y = static_cast<int>(blockIdx.y);
  if (x >= width || y >= height) return;
  const int i = x + y * width;
  const uint32_t pixelKey = noiseColumnTerm(static_cast<uint32_t>(x)) ^
                            noiseRowTerm(static_cast<uint32_t>(y)) ^ noiseFrameTerm(frameIdx);
  const float nR =
      scaledNoise(src0[i], pixelKey ^ kNoiseChannelTermRCuda, domain, domainSize, slope0, intercept0);
  const float nG =
      scaledNoise(src1[i], pixelKey ^ kNoiseChannelTermGCuda, domain, domainSize, slope1, intercept1);
  const float nB =
      scaledNoise(src2[i], pixelKey ^ kNoiseChannelTermBCuda, domain, domainSize, slope2, intercept2);
  const float* m = meanIntraCorrelation.val;
  dst0[i] = coupleGrainCuda(nR, nG, m[0], nB, m[2]);
  dst1[i] = coupleGrainCuda(nG, nR, m[0], nB, m[1]);
  dst2[i] = coupleGrainCuda(nB, nG, m[1], nR, m[2]);
}

// The kernel shares its name with the stage class, which hides it outside this namespace.
constexpr auto noiseKernel = ProcessDrivingNoise;

}  // namespace

void runProcessDrivingNoiseCuda(cudaStream_t stream, const PlanarPixel& driving, const PlanarPixel& noise,
                                const GrainTables& tables, const MeanIntraCorrelation& meanIntraCorrelation,
                                uint32_t frameIdx) {
  const size_t bytes = static_cast<size_t>(tables.domainSize) * sizeof(float);
  // Uploaded and later freed in this order: the axis, the slopes, the intercepts.
  const float* const host[7] = {tables.domain,       tables.slope[0],     tables.slope[1],    tables.slope[2],
                                tables.intercept[0], tables.intercept[1], tables.intercept[2]};
  float* device[7];
  for (int t = 0; t < 7; ++t) device[t] = static_cast<float*>(allocCudaBuffer(stream, bytes, host[t]));

  if (buffersPresent({device[0], device[1], device[2], device[3], device[4], device[5], device[6],
                      noise.plane[0], noise.plane[1], noise.plane[2], driving.plane[0], driving.plane[1],
                      driving.plane[2]})) {
    CUDA_LAUNCH(noiseKernel, rowGrid(driving.width, driving.height), rowBlock(), stream)
    (cudaPlane(noise, 0), cudaPlane(noise, 1), cudaPlane(noise, 2), cudaPlane(driving, 0),
     cudaPlane(driving, 1), cudaPlane(driving, 2), device[0], device[1], device[2], device[3], device[4],
     device[5], device[6], driving.width, driving.height, tables.domainSize, meanIntraCorrelation, frameIdx);
    checkKernelRun("ProcessDrivingNoise");
  }
  for (float* table : device) freeCudaBuffer(stream, table);
}

void ProcessDrivingNoise::processImagesCUDA() {
  const GrainTables tables{domain_.data(),
                           static_cast<int>(domain_.size()),
                           {slope_[0].data(), slope_[1].data(), slope_[2].data()},
                           {intercept_[0].data(), intercept_[1].data(), intercept_[2].data()}};
  runProcessDrivingNoiseCuda(static_cast<cudaStream_t>(_pCudaStream), values_.driving, values_.noise, tables,
                             values_.meanIntraCorrelation, static_cast<uint32_t>(values_.frameIdx));
}
