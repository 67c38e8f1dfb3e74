// The Source into planes on the emulated CUDA back end: bit for bit what the CPU path gives, the
// Source's NaN and infinities made finite alike, and no kernel check after it.
#include <gtest/gtest.h>

#include "CudaStageTesting.h"
#include "FakeCudaRuntime.h"
#include "InProcessHost.h"
#include "ProcessConvertToPlanar.h"

namespace {

constexpr int kW = 67;
constexpr int kH = 9;
constexpr OfxRectI kWindow{0, 0, kW, kH};
// Infinities of the Source become 0 or this, NaN 0.
constexpr float kInputTop = 1.05f;

TEST(ConvertToPlanarCuda, CopiesTheSourceLikeTheCpuPath) {
  InProcessHost host;
  testhost::Image source = randomImage(kW, kH, 31);
  const std::unique_ptr<OFX::Image> image = host.wrap(source);

  auto cpuPlanes = PlanarPixelCPU::create(host.effect(), kW, kH, 2);
  ProcessConvertToPlanar cpu(host.effect(), {image.get(), *cpuPlanes, kInputTop});
  runStage(cpu, kWindow);

  auto gpuPlanes = deviceFilled(kW, kH, 0.0f);
  fakecuda::reset();
  ProcessConvertToPlanar gpu(host.effect(), {image.get(), *gpuPlanes, kInputTop});
  runOnCuda(gpu, kWindow);
  EXPECT_TRUE(sameBits(imageOf(*cpuPlanes), imageOf(*gpuPlanes)));
  EXPECT_TRUE(fakecuda::calls().empty()) << "ordered by the stream alone";
}

}  // namespace
