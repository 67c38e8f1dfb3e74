// A synthetic, deterministic test chart. Built in scene-linear light (0.18 is
// mid grey), then every colour value goes through `encode`, the I/O space
// encoding (identity for linear); alpha is 1. Seen upright, from the top:
//   - a grey ramp from 0 to about 4, in log-spaced steps;
//   - saturated primaries and secondaries at two exposures;
//   - skin-like tones (left) and thin lines (right);
//   - one- and two-pixel checkers and a zone plate (left), and a small very
//     bright highlight on a dark ground (right), where halation shows.
#pragma once

#include <functional>

#include "testhost/Image.h"

namespace testhost {

Image makeTestChart(int width, int height, const std::function<float(float)>& encode);

}  // namespace testhost
