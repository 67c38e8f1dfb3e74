/*
 * Reduces the recorded renders to medians and prints them as Markdown tables, one for each stock
 * and frame size. The median triad bandwidth turns bytes per pixel into a floor time, against
 * which whole renders and single steps are compared. Both the grouping and the speed-up column
 * lean on the map's key order: stock, width and height first, thread count last.
 */
#include "StepTable.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using Field = std::function<Milliseconds(const StepTimes&)>;

// Sorts its own copy. An even count takes the upper of the two middle values, so {1, 2, 3, 4}
// gives 3, and an empty list gives T{}.
template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? T{} : values[values.size() / 2];
}

// Each field gets its own median, so the step medians need not add up to the median of the whole.
double medianMs(const std::vector<StepTimes>& renders, const Field& field) {
  std::vector<double> values;
  for (const StepTimes& times : renders) values.push_back(field(times).count());
  return median(values);
}

// (slowest - fastest) / median of the whole plug-in time, in percent.
double spreadPercent(const std::vector<StepTimes>& renders) {
  std::vector<double> values;
  for (const StepTimes& times : renders) values.push_back(times.plugin.count());
  // Needs at least one render, which addRender ensures by creating an entry only as it appends to
  // it.
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  return 100.0 * (*hi - *lo) / median(values);
}

std::string fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// "12.3 (2.1x)": a time and its multiple of a floor.
std::string withMultiple(double ms, double floorMs) {
  return fixed(ms, 1) + " (" + fixed(ms / floorMs, 1) + "x)";
}

double pixelsOf(const FrameCase& frame) {
  return static_cast<double>(frame.width) * frame.height;
}

bool sameFrame(const FrameCase& a, const FrameCase& b) {
  return a.negStock == b.negStock && a.width == b.width && a.height == b.height;
}

}  // namespace

void StepTable::print(std::ostream& out) const {
  if (triads_.empty() || renders_.empty()) return;
  const double gbps = median(triads_);
  const auto [lo, hi] = std::minmax_element(triads_.begin(), triads_.end());
  out << "\nMemory bandwidth (triad, all threads): median " << fixed(gbps, 1) << " GB/s over "
      << triads_.size() << " runs (" << fixed(*lo, 1) << " .. " << fixed(*hi, 1)
      << " GB/s); every floor below is at the median.\n";
  auto frame = renders_.begin();
  while (frame != renders_.end()) {
    // gbps * 1e6 is bytes per millisecond: 1920 x 1080 pixels at 200 bytes and 50 GB/s give about
    // 8.3 ms.
    printFrame(out, frame->first, kFrameFloorBytes * pixelsOf(frame->first) / (gbps * 1e6));
    frame =
        std::find_if(frame, renders_.end(), [&](const auto& e) { return !sameFrame(e.first, frame->first); });
  }
}

void StepTable::printFrame(std::ostream& out, const FrameCase& first, double floorMs) const {
  out << "\nnegStock " << first.negStock << ", " << first.width << " x " << first.height << ": frame floor "
      << fixed(floorMs, 1) << " ms (steps: ms and multiple of the step's own floor; medians)\n";
  out << "| bundle | threads | plug-in ms | spread |";
  for (const char* name : kStepNames) out << " " << name << " |";
  out << " setup ms | host pre-fill ms | speed-up | efficiency |\n|---|---|---|---|";
  for (int k = 0; k < kStepCount + 4; ++k) out << "---|";
  out << "\n";
  std::map<std::string, double> singleThreadMs;
  for (const auto& [frame, renders] : renders_) {
    if (!sameFrame(frame, first)) continue;
    const double whole = medianMs(renders, [](const StepTimes& t) { return t.plugin; });
    // The one-thread entry sorts before the bundle's higher thread counts, so it is stored before
    // their rows need it.
    if (frame.threads == 1) singleThreadMs[frame.bundle] = whole;
    out << "| " << frame.bundle << " | " << frame.threads << " | " << withMultiple(whole, floorMs) << " | "
        << fixed(spreadPercent(renders), 0) << "% |";
    for (int k = 0; k < kStepCount; ++k) {
      const double stepFloorMs = floorMs * kStepFloorBytes[k] / kFrameFloorBytes;
      out << " "
          << withMultiple(medianMs(renders, [k](const StepTimes& t) { return t.steps[k]; }), stepFloorMs)
          << " |";
    }
    out << " " << fixed(medianMs(renders, [](const StepTimes& t) { return t.setup; }), 1) << " | "
        << fixed(medianMs(renders, [](const StepTimes& t) { return t.outputFill; }), 1) << " |";
    const auto single = singleThreadMs.find(frame.bundle);
    if (single == singleThreadMs.end()) {
      out << " | |\n";
      continue;
    }
    // With 80 ms on one thread and 10 ms on 16, this prints 8.00x and 50%.
    out << " " << fixed(single->second / whole, 2) << "x | "
        << fixed(100.0 * single->second / (frame.threads * whole), 0) << "% |\n";
  }
}
