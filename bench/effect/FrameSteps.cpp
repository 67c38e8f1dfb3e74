#include "FrameSteps.h"

const std::array<const char*, kStepCount> kStepNames = {"to planes", "sharpen",    "blur",      "halation",
                                                        "grain",     "weave+RGBA", "print look"};
const std::array<double, kStepCount> kStepFloorBytes = {28, 24, 24, 24, 24, 44, 32};

// Step 1 polls first; the conversion to planes then polls once per row, steps 2 to 6 once each,
// the conversion back once per row, and step 7 comes last.
StepClock::StepClock(int height)
    : firstPoll_{0, 1 + height, 2 + height, 3 + height, 4 + height, 5 + height, 6 + 2 * height} {}

std::function<bool(int)> StepClock::poll() {
  return [this](int pollIndex) {
    for (int k = 0; k < kStepCount; ++k)
      if (pollIndex == firstPoll_[k]) start_[k] = testhost::RenderTiming::Clock::now();
    return false;
  };
}

StepTimes StepClock::timesOf(const testhost::RenderTiming& timing) const {
  StepTimes times;
  times.setup = start_[0] - timing.actionStart;
  for (int k = 0; k < kStepCount; ++k)
    times.steps[k] = (k + 1 < kStepCount ? start_[k + 1] : timing.actionEnd) - start_[k];
  times.plugin = timing.actionEnd - timing.actionStart;
  times.outputFill = timing.outputFill;
  return times;
}
