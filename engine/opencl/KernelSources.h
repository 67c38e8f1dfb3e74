// The OpenCL program texts of the stages, embedded at build time from engine/kernels/*.cl with
// the shared per-pixel headers inlined (cmake/EmbedKernelSource.cmake).
#pragma once

extern const char kProcess3DLUTSource[];
extern const char kProcessConvertToPlanarSource[];
extern const char kProcessConvertFromPlanarAlphaSource[];
extern const char kProcessIMFilterSource[];
extern const char kProcessRGBAFilterSource[];
extern const char kProcessRGBAFilterSharpenSource[];
extern const char kProcessRGBAGainSource[];
extern const char kProcessDrivingNoiseSource[];
extern const char kProcessFilterNoiseSource[];
extern const char kProcessPixelInterpolateSource[];

// Every source with the kernel names requested from it.
struct OpenClProgramText {
  const char* stage;
  const char* source;
  const char* kernels[4];  // null-terminated when fewer
};

inline constexpr OpenClProgramText kOpenClProgramTexts[] = {
    {"Process3DLUT", kProcess3DLUTSource, {"Process3DLUT"}},
    {"ProcessConvertToPlanar", kProcessConvertToPlanarSource, {"ProcessConvertToPlanar"}},
    {"ProcessConvertFromPlanarAlpha",
     kProcessConvertFromPlanarAlphaSource,
     {"ProcessConvertFromPlanarAlpha"}},
    {"ProcessIMFilter", kProcessIMFilterSource, {"imfilter"}},
    {"ProcessRGBAFilter", kProcessRGBAFilterSource, {"Blend"}},
    {"ProcessRGBAFilterSharpen",
     kProcessRGBAFilterSharpenSource,
     {"ApplyInvLUT", "ApplyLUT", "Subtract", "Blend"}},
    {"ProcessRGBAGain", kProcessRGBAGainSource, {"ProcessRGBAGain"}},
    {"ProcessDrivingNoise", kProcessDrivingNoiseSource, {"ProcessDrivingNoise"}},
    {"ProcessFilterNoise", kProcessFilterNoiseSource, {"ProcessFilterNoise"}},
    {"ProcessPixelInterpolate", kProcessPixelInterpolateSource, {"lanczos"}},
};
