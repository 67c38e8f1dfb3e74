/*
 * Computes a synthetic test picture pixel by pixel in linear light, then encodes it. Each pixel
 * becomes a Spot, chartValue picks the pattern for its place, and the pattern function returns a
 * colour from position alone. Since no pixel depends on another, rows can be filled in parallel.
 */
#include "testhost/TestChart.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "RowShares.h"

namespace testhost {
namespace {

using RGB = std::array<float, 3>;

constexpr float kPi = 3.14159265f;
constexpr float kMidGrey = 0.18f;
constexpr float kHighlight = 100.0f;
constexpr float kDarkGround = 0.005f;
constexpr int kRampSteps = 14;

constexpr RGB kHues[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
constexpr float kHueExposures[] = {0.18f, 0.72f};
constexpr RGB kSkinTones[] = {
    {0.42f, 0.26f, 0.19f}, {0.30f, 0.18f, 0.12f}, {0.17f, 0.09f, 0.06f}, {0.54f, 0.38f, 0.30f}};

// Upright position in [0, 1): u to the right, v downwards from the top.
struct Spot {
  float u;
  float v;
  int x;
  int y;
};

RGB grey(float value) {
  return {value, value, value};
}

// Step 0 is black; the rest climb in equal stops from 7 below mid grey to 4.5 above.
RGB greyRamp(const Spot& spot) {
  // For u = 0.5 the step is 7, so stops is -7 + 6 * 11.5 / 12 = -1.25 and the grey about 0.076.
  // The min guards against rounding at the right edge.
  int step = std::min(static_cast<int>(spot.u * kRampSteps), kRampSteps - 1);
  if (step == 0) return grey(0.0f);
  float stops = -7.0f + (step - 1) * 11.5f / (kRampSteps - 2);
  return grey(kMidGrey * std::exp2(stops));
}

RGB colourPatch(const Spot& spot) {
  // Six hues at the lower exposure, then the same six two stops brighter; patch 8 is blue at 0.72.
  int patch = std::min(static_cast<int>(spot.u * 12), 11);
  const RGB& hue = kHues[patch % 6];
  float exposure = kHueExposures[patch / 6];
  return {hue[0] * exposure, hue[1] * exposure, hue[2] * exposure};
}

RGB skinTone(const Spot& spot) {
  // chartValue calls this for u below 0.5, where u * 8 covers the four tones.
  return kSkinTones[std::min(static_cast<int>(spot.u * 8), 3)];
}

// Vertical and horizontal one-pixel lines, four pixels apart.
RGB thinLines(const Spot& spot) {
  bool line = spot.v < 0.625f ? spot.x % 4 == 0 : spot.y % 4 == 0;
  return grey(line ? 0.9f : 0.02f);
}

RGB checker(int x, int y, int period) {
  return grey(((x / period + y / period) % 2) != 0 ? 0.5f : 0.05f);
}

// Concentric rings whose frequency reaches the pixel Nyquist limit at radius `reach`.
RGB zonePlate(float dx, float dy, float reach) {
  // The phase k * r * r changes by 2 * k * r per pixel, which is pi, half a cycle, at r = reach.
  float k = 0.5f * kPi / reach;
  return grey(kMidGrey * (1.0f + std::cos(k * (dx * dx + dy * dy))));
}

RGB detail(const Spot& spot, int width, int height) {
  if (spot.u < 0.125f) return checker(spot.x, spot.y, 1);
  if (spot.u < 0.25f) return checker(spot.x, spot.y, 2);
  // An eighth of each side is half the plate's area, so the rings fit; the floor of 4 keeps tiny
  // charts from dividing by almost nothing.
  float reach = std::max(4.0f, std::min(width * 0.125f, height * 0.125f));
  return zonePlate(spot.x - width * 0.375f, spot.y - height * 0.125f, reach);
}

RGB highlight(const Spot& spot, int width, int height) {
  // Four pixels at width 1920, and never below two, so the spot survives in small charts.
  float radius = std::max(2.0f, width / 480.0f);
  float dx = spot.x + 0.5f - width * 0.75f;
  float dy = spot.y + 0.5f - height * 0.125f;
  return grey(dx * dx + dy * dy <= radius * radius ? kHighlight : kDarkGround);
}

RGB chartValue(const Spot& spot, int width, int height) {
  if (spot.v < 0.25f) return greyRamp(spot);
  if (spot.v < 0.5f) return colourPatch(spot);
  if (spot.v < 0.75f) return spot.u < 0.5f ? skinTone(spot) : thinLines(spot);
  return spot.u < 0.5f ? detail(spot, width, height) : highlight(spot, width, height);
}

}  // namespace

Image makeTestChart(int width, int height, const std::function<float(float)>& encode) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("test chart needs a positive size");
  Image chart(width, height);
  // encode runs on several threads at once and must allow that.
  forEachRowShare(height, [&](int firstRow, int endRow) {
    for (int y = firstRow; y < endRow; ++y) {
      for (int x = 0; x < width; ++x) {
        // Sampling is at pixel centres. Row 0 is the bottom of the image, so v is flipped to count
        // from the top.
        Spot spot{(x + 0.5f) / width, (height - y - 0.5f) / height, x, y};
        RGB linear = chartValue(spot, width, height);
        chart.set(x, y, {encode(linear[0]), encode(linear[1]), encode(linear[2]), 1.0f});
      }
    }
  });
  return chart;
}

}  // namespace testhost
