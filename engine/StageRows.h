// Row walking shared by the CPU paths that move pixels between the host's images and the planes.
#pragma once

#include <algorithm>

#include "ofxsProcessing.h"

inline OfxRectI intersectRect(const OfxRectI& a, const OfxRectI& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// Runs fn(y) for the rows y1 .. y2 - 1, asking before each row whether to abort; after an abort
// the remaining rows are left as they are.
template <typename Fn>
void forEachRowUntilAbort(const OFX::ImageProcessor& stage, int y1, int y2, Fn&& fn) {
  for (int y = y1; y < y2; ++y) {
    if (stage.abortRequested()) return;
    fn(y);
  }
}
