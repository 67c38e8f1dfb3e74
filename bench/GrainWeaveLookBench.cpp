// CPU paths of the grain stages, the gate weave and the print look on full frames, on the
// in-process host with 1 and with 16 workers.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "InProcessHost.h"
#include "Lut1D.h"
#include "NegStockProfile.h"
#include "PlanarPixel.h"
#include "Process3DLUT.h"
#include "ProcessDrivingNoise.h"
#include "ProcessFilterNoise.h"
#include "ProcessPixelInterpolate.h"

namespace {

constexpr int kPlanarBorder = 48;
// Sets both the length of the tap vectors and the length given to tapsOf, so the two cannot drift
// apart.
constexpr unsigned kGrainTaps = 15;

// Draws the three planes one after another from a single generator, so they differ from each
// other, while a fixed seed repeats the same values in each run. The count comes from the buffer's
// own width and height, not from the frame's bounds.
void fillRandom(const PlanarPixel& buffer, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(0.0f, 1.0f);
  const size_t count = static_cast<size_t>(buffer.width) * static_cast<size_t>(buffer.height);
  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < count; ++i) buffer.cpuPlane(c)[i] = dist(rng);
}

// Holds what one planar benchmark needs. The constructor reads width, height and worker count from
// arguments 0, 1 and 2, so a benchmark using it must be registered with frameSizes or the same
// argument order.
struct PlanarFrame {
  explicit PlanarFrame(const benchmark::State& state)
      : host(static_cast<unsigned>(state.range(2))),
        bounds{0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1))} {
    for (auto* buffer : {&b, &c, &d}) {
      *buffer = PlanarPixelCPU::create(host.effect(), bounds.x2, bounds.y2, kPlanarBorder);
      fillRandom(**buffer, 7);
    }
  }

  // Declared before the buffers, so it exists when they are created from its effect and is
  // destroyed after them.
  InProcessHost host;
  OfxRectI bounds;
  std::unique_ptr<PlanarPixel> b, c, d;
};

// Two products with two thread counts each give four cases. Wall-clock time is used because the
// CPU time of the calling thread would leave out work done on the other workers.
void frameSizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"w", "h", "threads"})
      ->ArgsProduct({{4608}, {3164}, {1, 16}})
      ->ArgsProduct({{1920}, {1080}, {1, 16}})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

void BM_DrivingNoise(benchmark::State& state) {
  PlanarFrame frame(state);
  const NegStockProfile& stock = *findNegStockProfile(1);
  std::array<std::vector<float>, 3> slope, intercept;
  for (int ch = 0; ch < 3; ++ch) {
    // The stage gets one domainSize for the axis and all six tables, so each table needs as many
    // entries as the axis.
    slope[ch].assign(stock.grainAxis.size(), 0.01f);
    intercept[ch].assign(stock.grainAxis.size(), 0.02f);
  }
  const MeanIntraCorrelation m{{0.3f, 0.2f, 0.1f}};
  for (auto _ : state) {
    // The stage is built anew inside the loop, so its construction is timed together with the run.
    ProcessDrivingNoise stage(frame.host.effect(),
                              {.domain = stock.grainAxis.data(),
                               .domainSize = static_cast<int>(stock.grainAxis.size()),
                               .slope = {slope[0].data(), slope[1].data(), slope[2].data()},
                               .intercept = {intercept[0].data(), intercept[1].data(), intercept[2].data()},
                               .meanIntraCorrelation = m,
                               .driving = *frame.c,
                               .noise = *frame.d,
                               .frameIdx = 42,
                               .srcBounds = frame.bounds});
    runStage(stage, frame.bounds);
  }
}
BENCHMARK(BM_DrivingNoise)->Apply(frameSizes);

void BM_FilterNoise(benchmark::State& state) {
  PlanarFrame frame(state);
  // Fifteen equal taps of 1/15 sum to 1, up to rounding, so the kernel has unit gain.
  const std::vector<float> taps(kGrainTaps, 1.0f / kGrainTaps);
  const ChannelKernels kernels{taps, taps, taps};
  for (auto _ : state) {
    ProcessFilterNoise stage(frame.host.effect(), {.kernels = tapsOf(kernels, kGrainTaps),
                                                   .noise = *frame.d,
                                                   .temp = *frame.b,
                                                   .target = *frame.c,
                                                   .srcBounds = frame.bounds,
                                                   .mix = 0.5f});
    runStage(stage, frame.bounds);
  }
}
BENCHMARK(BM_FilterNoise)->Apply(frameSizes);

void BM_PixelInterpolate(benchmark::State& state) {
  PlanarFrame frame(state);
  for (auto _ : state) {
    ProcessPixelInterpolate stage(frame.host.effect(), {.src = *frame.c,
                                                        .dst = *frame.d,
                                                        .frameIdx = 199,
                                                        .weave = 1.0f,
                                                        .amplitudeX = 1.0f,
                                                        .amplitudeY = 1.0f,
                                                        .srcBounds = frame.bounds});
    runStage(stage, frame.bounds);
  }
}
BENCHMARK(BM_PixelInterpolate)->Apply(frameSizes);

void BM_PrintLook(benchmark::State& state) {
  InProcessHost host(static_cast<unsigned>(state.range(2)));
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  testhost::Image output(width, height);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> dist(0.0f, 1.0f);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) output.set(x, y, {dist(rng), dist(rng), dist(rng), 1.0f});
  auto image = host.wrap(output);
  // An identity cube, packed RGB triples.
  std::vector<float> cube;
  // The last channel runs fastest: i = 1200 gives 1200 / 1089 = 1, 36 % 33 = 3 and 1200 % 33 = 12,
  // so the triple is (1/32, 3/32, 12/32). The final index, 35936, gives 1 in all three.
  for (size_t i = 0; i < 33 * 33 * 33; ++i)
    cube.insert(cube.end(), {(i / 1089) / 32.0f, (i / 33 % 33) / 32.0f, (i % 33) / 32.0f});
  // Code-indexed identities keep the picture varied from one run to the next.
  Lut1D code{std::vector<float>(68812), false, false};
  // Entry 65535 holds 1.0 and the remaining entries run on to about 1.05 at index 68811, so the
  // table also holds values above 1.
  for (size_t i = 0; i < code.table.size(); ++i) code.table[i] = static_cast<float>(i) / 65535.0f;
  for (auto _ : state) {
    Process3DLUT stage(host.effect(), {.lut3d = cube.data(),
                                       .lutSize = 33,
                                       .dstImage = image.get(),
                                       .mix = 0.8f,
                                       .lut1d = &code,
                                       .lut1din = &code});
    runStage(stage, {0, 0, width, height});
  }
}
BENCHMARK(BM_PrintLook)->Apply(frameSizes);

}  // namespace
