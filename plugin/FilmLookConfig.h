// Everything one render hands its stages: the chosen stock's values, the kernels scaled to
// the Source width, the grain model and a copy of the chosen print look table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "PrintLookTable.h"

using PerChannel = std::array<std::vector<float>, 3>;

struct FilmLookConfig {
  FilmLookConfig();
  ~FilmLookConfig();

  // Fills grainFilterKernels from grainFilterParams, grainFilterKernelLength and resolutionScale.
  void buildGrainFilterKernels();

  int32_t colorSpaceTransform;
  int32_t negStock;
  PerChannel detailSharpKernels;
  PerChannel detailBlurKernels;
  PerChannel halationKernels;
  float resolutionScale;
  std::vector<float> detailBlurSigma;
  std::vector<float> detailSharpSigma;
  std::vector<float> detailSharpScalar;
  uint16_t detailKernelLength;
  std::vector<float> halationGain;
  std::vector<float> halationSigma;
  uint16_t halationKernelLength;
  std::vector<float> grainAxis;
  PerChannel grainCurve;
  std::array<float, 3> meanIntraCorrelation;
  PerChannel grainFilterKernels;
  PerChannel grainFilterParams;
  uint16_t grainFilterKernelLength;
  int32_t printStock;
  PrintLookTable printLook;  // a copy of the chosen table
  int32_t lutSize;
};

// Per-channel straight-line segments of the grain curves over the grain axis.
struct GrainSegments {
  PerChannel slope;
  PerChannel intercept;
};

std::vector<float> buildGaussianKernel(float sigma, float mean, uint16_t tapCount);
// record: mean, sigma, amplitude; out holds at least as many entries as positions.
void evaluateGaussian(const std::array<float, 3>& record, const std::vector<float>& positions,
                      std::vector<float>& out);
// record: centre, sigma1, amplitude1, sigma2, amplitude2; out is resized to the positions.
void evaluateDifferenceOfGaussians(const std::array<float, 5>& record, const std::vector<float>& positions,
                                   std::vector<float>& out);
void buildGrainSegments(const std::vector<float>& axis, const std::vector<float>& curve,
                        std::vector<float>& slope, std::vector<float>& intercept);

// Assembles the record of one render from the three choice values (read by the caller at the
// render time, in the order negStock, printStock, colorSpaceTransform) and the Source width.
// Throws std::invalid_argument("Unsupported NegStock.") or ("Unsupported PrintStock.").
void assembleFilmLookConfig(FilmLookConfig& config, GrainSegments& segments, int negStock, int printStock,
                            int colorSpaceTransform, int sourceWidth);
