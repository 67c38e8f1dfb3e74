// A one-dimensional conversion table and how a stage reads it.
#pragma once

#include <vector>

struct Lut1D {
  std::vector<float> table;  // 68,812 entries code-indexed, 262,144 lin-range, empty when bypass
  bool isLinRange = false;   // lin-range rule instead of the code-indexed one
  bool bypass = false;       // values pass unchanged and the table is not read
};

// A table that stands for "no conversion".
inline Lut1D bypassLut() {
  return Lut1D{{}, false, true};
}
