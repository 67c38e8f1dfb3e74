// Image files for tests and tools. Files are stored upright (top row first),
// so rows are flipped against the bottom-up OFX images.
#pragma once

#include <functional>
#include <string>

#include "testhost/Image.h"

namespace testhost {

// Float RGBA OpenEXR; missing channels read as 0 (alpha as 1). The image gets
// bounds (0, 0, width, height). Throws std::runtime_error on failure.
Image readExr(const std::string& path);
void writeExr(const std::string& path, const Image& image);

// An 8-bit RGB preview: `display` maps each colour value to [0, 1] (values
// outside are clamped, NaN shows black). Throws std::runtime_error on failure.
void writePngPreview(const std::string& path, const Image& image, const std::function<float(float)>& display);

}  // namespace testhost
