// The Source into planes on the emulated CUDA back end: bit for bit what the CPU path gives, NaN
// and infinities included, and no kernel check after it.
#include <gtest/gtest.h>

#include "CudaStageTesting.h"
#include "FakeCudaRuntime.h"
#include "InProcessHost.h"
#include "ProcessConvertToPlanar.h"

namespace {

constexpr int kW = 67;
constexpr int kH = 9;
constexpr OfxRectI kWindow{0, 0, kW, kH};

TEST(ConvertToPlanarCuda, CopiesTheSourceLikeTheCpuPath) {
  InProcessHost host;
  testhost::Image source = randomImage(kW, kH, 31);
  const std::unique_ptr<OFX::Image> image = host.wrap(source);

  auto cpuPlanes = PlanarPixelCPU::create(host.effect(), kW, kH, 2);
  ProcessConvertToPlanar cpu(host.effect(), {image.get(), *cpuPlanes});
  runStage(cpu, kWindow);

  auto gpuPlanes = deviceFilled(kW, kH, 0.0f);
  fakecuda::reset();
  ProcessConvertToPlanar gpu(host.effect(), {image.get(), *gpuPlanes});
  runOnCuda(gpu, kWindow);
  EXPECT_TRUE(sameBits(imageOf(*cpuPlanes), imageOf(*gpuPlanes)));
  EXPECT_TRUE(fakecuda::calls().empty()) << "ordered by the stream alone";
}

}  // namespace
