// What every render must show, and the oracles of the categories whose faults are known: a
// window against a full render, a one-off abort against an abort that stays raised, and
// out-of-range amounts against the same render with the amounts clamped.
#pragma once

#include <optional>
#include <string>

#include "FuzzCase.h"
#include "Rig.h"

namespace fuzz {

struct Finding {
  std::string check;
  std::string detail;
};

std::optional<Finding> checkCase(const FuzzCase& c, const ParamSpace& space, Rig& rig);

}  // namespace fuzz
