// The final planes into the Output on the emulated CUDA back end: bit for bit what the CPU path
// gives, NaN and infinities included, and no kernel check after it.
#include <gtest/gtest.h>

#include <limits>

#include "CudaStageTesting.h"
#include "FakeCudaRuntime.h"
#include "InProcessHost.h"
#include "ProcessConvertFromPlanarAlpha.h"

namespace {

constexpr int kW = 67;
constexpr int kH = 9;
constexpr OfxRectI kWindow{0, 0, kW, kH};

TEST(ConvertFromPlanarAlphaCuda, WritesPlanesAndSourceAlphaLikeTheCpuPath) {
  InProcessHost host;
  testhost::Image alphaSource = randomImage(kW, kH, 32);
  const std::unique_ptr<OFX::Image> alpha = host.wrap(alphaSource);
  Planes planes(kW, kH, 0);
  planes.fillRandom(33, -2.0f, 2.0f);
  planes.at(1, 5, 3) = std::numeric_limits<float>::quiet_NaN();
  planes.at(2, 6, 3) = -std::numeric_limits<float>::infinity();

  testhost::Image cpuOut(kW, kH);
  const std::unique_ptr<OFX::Image> cpuImage = host.wrap(cpuOut);
  auto cpuPlanes = hostCopy(host.effect(), planes, 1);
  ProcessConvertFromPlanarAlpha cpu(host.effect(), {*cpuPlanes, cpuImage.get(), alpha.get()});
  runStage(cpu, kWindow);

  testhost::Image gpuOut(kW, kH);
  const std::unique_ptr<OFX::Image> gpuImage = host.wrap(gpuOut);
  auto gpuPlanes = deviceCopy(planes);
  fakecuda::reset();
  ProcessConvertFromPlanarAlpha gpu(host.effect(), {*gpuPlanes, gpuImage.get(), alpha.get()});
  runOnCuda(gpu, kWindow);
  EXPECT_TRUE(sameBits(cpuOut, gpuOut));
  EXPECT_TRUE(fakecuda::calls().empty()) << "ordered by the stream alone";
}

// Without its planes the conversion does not run: the Output keeps what the host gave it.
TEST(ConvertFromPlanarAlphaCuda, WithoutPlanesTheOutputIsLeftAlone) {
  InProcessHost host;
  testhost::Image alphaSource = randomImage(kW, kH, 34);
  const std::unique_ptr<OFX::Image> alpha = host.wrap(alphaSource);
  testhost::Image out = randomImage(kW, kH, 35);
  const testhost::Image given = out;
  const std::unique_ptr<OFX::Image> image = host.wrap(out);
  PlanarPixel missing;
  missing.width = kW;
  missing.height = kH;
  ProcessConvertFromPlanarAlpha gpu(host.effect(), {missing, image.get(), alpha.get()});
  runOnCuda(gpu, kWindow);
  EXPECT_TRUE(sameBits(given, out));
}

}  // namespace
