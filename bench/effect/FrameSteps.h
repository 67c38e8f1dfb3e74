// One render timed step by step from inside: the render asks the host whether to abort once at
// the start of each of its seven steps (and once per row in the conversions and the print look),
// so timestamps of those polls split one render's plug-in time into its steps, with no
// subtraction of separate renders.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "testhost/Effect.h"

constexpr int kStepCount = 7;
// Names of the steps, in the order the render runs them.
extern const std::array<const char*, kStepCount> kStepNames;
// Bytes per pixel a step must at least read and write: the Source into three planes (16 + 12),
// each planar step its planes once in and once out (12 + 12), the planes and the Source's alpha
// out to RGBA (12 + 16 + 16, the weave resampling while the rows are read), the print look in
// place (16 + 16). They sum to the whole frame's 200.
extern const std::array<double, kStepCount> kStepFloorBytes;
constexpr double kFrameFloorBytes = 200.0;

using Milliseconds = std::chrono::duration<double, std::milli>;

struct StepTimes {
  Milliseconds setup{};  // images, configuration and buffers, before the first step
  std::array<Milliseconds, kStepCount> steps{};
  Milliseconds plugin{};      // the whole render action
  Milliseconds outputFill{};  // the host's pre-fill, outside the plug-in
};

// Stamps the step-start polls of renders of a frame `height` rows high in an I/O space without
// an input table for the print look.
class StepClock {
 public:
  explicit StepClock(int height);
  // The instance's abort poll: stamps and never aborts.
  std::function<bool(int)> poll();
  StepTimes timesOf(const testhost::RenderTiming& timing) const;

 private:
  std::array<int, kStepCount> firstPoll_;
  std::array<testhost::RenderTiming::Clock::time_point, kStepCount> start_{};
};
