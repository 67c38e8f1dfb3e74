/*
 * Converts single values between linear light and two logarithmic encodings, each with a decoder
 * and its inverse encoder. The kessa4 pair scales by exposureIndex relative to 800, so that must
 * be non-zero and the same in both directions. Only the encoders clamp.
 */
#include "ColorCurves.h"

#include <cmath>

namespace {
// 2^18 - 16: the sensor code range of the Kessa4 linear encoding.
constexpr float kKessa4CodeRange = 262128.0f;
constexpr float kKessa4CodeOffset = 0.092864126f;
constexpr float kKessa4Scale = 117.45f;
}  // namespace

float kessa4Decode(float v, float exposureIndex) {
  const float a = ((v - kKessa4CodeOffset) / 928.0f) * 1023.0f * 14.0f + 6.0f;
  const float p = std::pow(2.0f, a);
  return ((p - 64.0f) / (exposureIndex / 800.0f)) / kKessa4CodeRange * kKessa4Scale;
}

float kessa4Encode(float x, float exposureIndex) {
  const float s = exposureIndex / 800.0f;
  // The s here cancels the s below, so z bottoms out at 2^4.56681, about 23.7, and the code at
  // about 0.
  const float m = ((std::pow(2.0f, 4.56681f) - 64.0f) / s) / kKessa4CodeRange;
  // fmax picks m for a NaN quotient: an undefined input clamps to the code floor.
  const float y = std::fmax(m, x / kKessa4Scale);
  const float z = std::fmax(1.0f, (y * kKessa4CodeRange) * s + 64.0f);
  return (((std::log2(z) - 6.0f) / 14.0f) * 928.0f) / 1023.0f + kKessa4CodeOffset;
}

namespace {
constexpr float kKessa3Slope = 0.24718964f;
constexpr float kKessa3Offset = 0.385537f;
constexpr float kKessa3ToeSlope = 3.9086504f;
constexpr float kKessa3ToeOffset = 1.388537f;
constexpr float kKessa3Knee = 0.11111111f;
constexpr float kKessa3Black = 0.052272275f;
}  // namespace

float kessa3Decode(float t) {
  const float logValue = (t - kKessa3Offset) / kKessa3Slope;
  // Tries the toe line first and keeps it up to the knee, where both segments give the same log
  // value, about -0.954.
  float c = (logValue + kKessa3ToeOffset) / kKessa3ToeSlope;
  if (c > kKessa3Knee) c = std::pow(10.0f, logValue);
  return ((c - kKessa3Black) * 0.005f) * 36.000004f;
}

float kessa3Encode(float x) {
  const float c = (x * 0.027777776f) / 0.005f + kKessa3Black;
  const float logValue = c > kKessa3Knee ? std::log10(c) : c * kKessa3ToeSlope - kKessa3ToeOffset;
  const float t = logValue * kKessa3Slope + kKessa3Offset;
  return t < 0.0f ? 0.0f : t;
}
