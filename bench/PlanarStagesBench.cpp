// CPU paths of the planar conversions, the detail filters and the halation gain on full frames,
// on the in-process host with 1 and with 16 workers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "InProcessHost.h"
#include "Lut1D.h"
#include "LutLookup.h"
#include "PlanarPixel.h"
#include "ProcessConvertFromPlanarAlpha.h"
#include "ProcessConvertToPlanar.h"
#include "ProcessRGBAFilter.h"
#include "ProcessRGBAFilterSharpen.h"
#include "ProcessRGBAGain.h"

namespace {

constexpr uint16_t kDetailKernelLength = 97;
constexpr uint16_t kHalationKernelLength = 25;
// Half of the longest kernel, rounded down: 97 / 2 = 48, the reach of an odd kernel on either side
// of its centre. It also covers the 25-tap kernel, which reaches 12.
constexpr int kBorder = kDetailKernelLength / 2;

// Normalised Gaussian-like taps; the values do not change the timing.
ChannelKernels taps(uint16_t length) {
  // Every tap is the same 1 / length, about 0.0103 for 97 taps, so the kernel sums to 1 up to
  // rounding.
  std::vector<float> kernel(length, 1.0f / static_cast<float>(length));
  return {kernel, kernel, kernel};
}

// Values between 0.2 and 0.7, so that planes converted in place again and again stay normal
// numbers instead of sinking into the slow subnormal range.
std::vector<float> rampTable(size_t entries) {
  // The ramp stops one step short of 0.7, since i never reaches entries: four entries give 0.2,
  // 0.325, 0.45 and 0.575.
  std::vector<float> table(entries);
  for (size_t i = 0; i < entries; ++i)
    table[i] = 0.2f + 0.5f * static_cast<float>(i) / static_cast<float>(entries);
  return table;
}

// One render's worth of buffers and images for a frame of the benchmark's size.
struct Frame {
  // Members are initialised in declaration order, so host, width and height must stay declared
  // ahead of the bounds, images and buffers built from them. Arguments 0, 1 and 2 of the benchmark
  // supply them.
  explicit Frame(const benchmark::State& state)
      : host(static_cast<unsigned>(state.range(2))),
        width(static_cast<int>(state.range(0))),
        height(static_cast<int>(state.range(1))),
        bounds{0, 0, width, height},
        source(width, height, {0.18f, 0.35f, 0.6f, 1.0f}),
        output(width, height) {
    for (auto* buffer : {&a, &b, &c}) {
      *buffer = PlanarPixelCPU::create(host.effect(), width, height, kBorder);
      // The fill covers the buffer's own width and height rather than the frame's. It also writes
      // the memory before timing begins, so the first timed iteration does not pay for first
      // touching these pages.
      const PlanarPixel& planes = **buffer;
      for (int p = 0; p < 3; ++p)
        std::fill_n(planes.cpuPlane(p),
                    static_cast<size_t>(planes.width) * static_cast<size_t>(planes.height), 0.3f);
    }
  }

  // Being first, it is also destroyed last, after the buffers created from its effect.
  InProcessHost host;
  int width;
  int height;
  OfxRectI bounds;
  testhost::Image source;
  testhost::Image output;
  std::unique_ptr<PlanarPixel> a;
  std::unique_ptr<PlanarPixel> b;
  std::unique_ptr<PlanarPixel> c;
};

// Argument order matters: Frame reads width, height and threads by position. Real time is reported
// because the calling thread's CPU time would miss the other workers.
void frameSizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"w", "h", "threads"})
      ->ArgsProduct({{4608}, {3164}, {1, 16}})
      ->ArgsProduct({{1920}, {1080}, {1, 16}})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

void BM_ConvertToPlanar(benchmark::State& state) {
  Frame frame(state);
  auto image = frame.host.wrap(frame.source);
  for (auto _ : state) {
    ProcessConvertToPlanar stage(
        frame.host.effect(),
        {.srcImage = image.get(), .dst = *frame.a, .inputTop = pixelmath::ioInputTop(0)});
    runStage(stage, frame.bounds);
  }
}
BENCHMARK(BM_ConvertToPlanar)->Apply(frameSizes);

// Colour comes from the planes and alpha from the wrapped source, as the planes carry three
// channels. Both images are wrapped once, outside the timed loop.
void BM_ConvertFromPlanarAlpha(benchmark::State& state) {
  Frame frame(state);
  auto alpha = frame.host.wrap(frame.source);
  auto output = frame.host.wrap(frame.output);
  for (auto _ : state) {
    ProcessConvertFromPlanarAlpha stage(
        frame.host.effect(), {.src = *frame.a, .dstImage = output.get(), .alphaImage = alpha.get()});
    runStage(stage, frame.bounds);
  }
}
BENCHMARK(BM_ConvertFromPlanarAlpha)->Apply(frameSizes);

// The detail sharpen with a lin-range input table, the heaviest case: conversion, both passes,
// unsharp mask, blend and decode.
void BM_RGBAFilterSharpen(benchmark::State& state) {
  Frame frame(state);
  // The stage receives this table and the decode table by pointer, so both are built outside the
  // loop and outlive each stage.
  const Lut1D inputLut{rampTable(262144), true, false};
  const std::vector<float> decode = rampTable(68812);
  const ChannelKernels kernels = taps(kDetailKernelLength);
  for (auto _ : state) {
    ProcessRGBAFilterSharpen stage(frame.host.effect(), {.kernels = tapsOf(kernels, kDetailKernelLength),
                                                         .detailSharpScalar = {1.2f, 1.1f, 1.0f},
                                                         .decodeLogLUT = decode.data(),
                                                         .inputLut = &inputLut,
                                                         .input = *frame.a,
                                                         .output = *frame.b,
                                                         .temp = *frame.c,
                                                         .srcBounds = frame.bounds,
                                                         .mix = 0.5f});
    runStage(stage, frame.bounds);
  }
}
BENCHMARK(BM_RGBAFilterSharpen)->Apply(frameSizes);

// Takes the kernel length as a fourth argument, so one function covers both blurs. The buffers'
// border is derived from the 97-tap length, so a longer kernel would reach beyond it.
void BM_RGBAFilterBlur(benchmark::State& state) {
  Frame frame(state);
  const uint16_t length = static_cast<uint16_t>(state.range(3));
  const ChannelKernels kernels = taps(length);
  for (auto _ : state) {
    ProcessRGBAFilter stage(frame.host.effect(), {.kernels = tapsOf(kernels, length),
                                                  .input = *frame.a,
                                                  .output = *frame.b,
                                                  .temp = *frame.c,
                                                  .srcBounds = frame.bounds,
                                                  .mix = 0.5f});
    runStage(stage, frame.bounds);
  }
  state.SetLabel(length == kDetailKernelLength ? "detail blur" : "halation blur");
}
// frameSizes supplies three arguments only, so this benchmark lists its own: two thread counts by
// two kernel lengths at each of two frame sizes, eight cases.
BENCHMARK(BM_RGBAFilterBlur)
    ->ArgNames({"w", "h", "threads", "taps"})
    ->ArgsProduct({{4608}, {3164}, {1, 16}, {kDetailKernelLength, kHalationKernelLength}})
    ->ArgsProduct({{1920}, {1080}, {1, 16}, {kDetailKernelLength, kHalationKernelLength}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Blur and target are separate buffers, both starting at 0.3, so no blur has to run first and only
// the gain stage is timed.
void BM_RGBAGain(benchmark::State& state) {
  Frame frame(state);
  const std::vector<float> encode = rampTable(262144);
  for (auto _ : state) {
    ProcessRGBAGain stage(frame.host.effect(), {.gain = {0.4f, 0.2f, 0.1f},
                                                .encodeLogLUT = encode.data(),
                                                .blur = *frame.b,
                                                .target = *frame.a,
                                                .srcBounds = frame.bounds,
                                                .mix = 0.5f});
    runStage(stage, frame.bounds);
  }
}
BENCHMARK(BM_RGBAGain)->Apply(frameSizes);

}  // namespace
