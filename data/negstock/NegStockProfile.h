// Constant film data of the negative stocks that the negStock choice selects. Every
// render copies what it needs out of a profile; nothing ever writes to one.
#pragma once

#include <array>
#include <vector>

// Channel index 0, 1, 2 is R, G, B. Sigmas are in pixels at an image width of 4608.
struct NegStockProfile {
  std::vector<float> detailBlurSigma;    // 3: Gaussian of the soften after the sharpen
  std::vector<float> detailSharpSigma;   // 3: Gaussian of the detail sharpen
  std::vector<float> detailSharpScalar;  // 3: strength of the detail sharpen
  std::vector<float> halationGain;       // 3: weight of the halation blur added back
  std::vector<float> halationSigma;      // 3: Gaussian of the halation blur
  // 128 strictly increasing Kessa4 code values (exposure index 800) at which the grain
  // curves are sampled.
  std::vector<float> grainAxis;
  // Per channel, 128 grain amplitudes in Kessa4 code values over grainAxis.
  std::array<std::vector<float>, 3> grainCurve;
  // Per channel pair (R-G, G-B, R-B), 128 correlation samples; only their mean is used.
  std::array<std::vector<float>, 3> grainLevelCurve;
  // Per channel: first sigma, first weight, second sigma, second weight, gain.
  std::array<std::vector<float>, 3> grainFilterParams;
};

extern const NegStockProfile negStockProfile500T;
extern const NegStockProfile negStockProfile200T;
extern const NegStockProfile negStockProfile50D;
// Reachable through negStock 3 although the choice offers no option for it.
extern const NegStockProfile negStockProfileUnlisted;

// The profile of a negStock value, or nullptr for a value that has none.
const NegStockProfile* findNegStockProfile(int negStock);
