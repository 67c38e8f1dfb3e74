// Rows of pixels between the host's interleaved RGBA images and the planes, vectorised for the
// processor at hand. Values are moved bit for bit, never computed on.
#pragma once

#include <cstdint>

namespace cpu {

// R, G and B of count RGBA pixels into three planes' rows.
void splitRgba(const float* rgba, float* r, float* g, float* b, uint32_t count);
// Three planes' rows into count RGBA pixels, alpha from the pixels of another RGBA row.
void joinRgba(const float* r, const float* g, const float* b, const float* alphaRgba, float* rgba,
              uint32_t count);

}  // namespace cpu
