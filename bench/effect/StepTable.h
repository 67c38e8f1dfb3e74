// The step times of every render of a benchmark run, and the tables they make: each step in
// milliseconds and as a multiple of its memory floor at the triad bandwidth measured in the same
// run, the spread between renders, and the speed-up and efficiency over one thread.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "FrameSteps.h"

struct FrameCase {
  std::string bundle;  // the label of the bundle under test
  int negStock;
  int width;
  int height;
  unsigned threads;

  auto key() const { return std::tie(negStock, width, height, bundle, threads); }
  bool operator<(const FrameCase& other) const { return key() < other.key(); }
};

class StepTable {
 public:
  void addRender(const FrameCase& frame, const StepTimes& times) { renders_[frame].push_back(times); }
  void addTriad(double gigabytesPerSecond) { triads_.push_back(gigabytesPerSecond); }
  void print(std::ostream& out) const;

 private:
  void printFrame(std::ostream& out, const FrameCase& first, double floorMs) const;

  std::map<FrameCase, std::vector<StepTimes>> renders_;
  std::vector<double> triads_;
};
