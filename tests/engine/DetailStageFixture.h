// The buffers and windows of one detail stage (sharpen, blur, halation blur), and the reference
// statements of its filter and blend.
#pragma once

#include <functional>
#include <memory>

#include "EngineReference.h"
#include "PlanarPixel.h"
#include "ofxsImageEffect.h"

// Large enough for 16 workers: min(width, 4096) x height / 4096 >= 16.
constexpr int kWidth = 301;
constexpr int kHeight = 223;
constexpr uint32_t kKernelLen = 13;
constexpr int kBorder = 6;
// The Source does not start at (0, 0) here, so the window-to-buffer mapping shows.
constexpr OfxRectI kSrcBounds{7, -3, 7 + kWidth, -3 + kHeight};

enum class Window { Whole, Inner };

inline void PrintTo(Window window, std::ostream* os) {
  *os << (window == Window::Whole ? "whole" : "inner");
}

inline OfxRectI windowOf(Window window) {
  return window == Window::Whole ? kSrcBounds : OfxRectI{kSrcBounds.x1 + 40, 50, kSrcBounds.x1 + 260, 190};
}

inline OfxRectI bandOf(const OfxRectI& window) {
  return {window.x1 - kSrcBounds.x1, window.y1 - kSrcBounds.y1, window.x2 - kSrcBounds.x1,
          window.y2 - kSrcBounds.y1};
}

// The buffers of one detail stage as the stage before leaves them: the input's border extended;
// temp and output hold stale values, borders included.
struct StageBuffers {
  StageBuffers(OFX::ImageEffect& effect, float lo, float hi)
      : in(kWidth, kHeight, kBorder), temp(in), out(in) {
    in.fillRandom(21, lo, hi);
    extendEdgesReference(in);
    temp.fillRandom(22, -5.0f, 5.0f);
    out.fillRandom(23, -5.0f, 5.0f);
    for (auto* b : {&input, &tempBuffer, &output})
      *b = PlanarPixelCPU::create(effect, kWidth, kHeight, kBorder);
    in.storeInto(*input);
    temp.storeInto(*tempBuffer);
    out.storeInto(*output);
  }

  Planes in;
  Planes temp;
  Planes out;
  std::unique_ptr<PlanarPixel> input;
  std::unique_ptr<PlanarPixel> tempBuffer;
  std::unique_ptr<PlanarPixel> output;
};

// Both passes over the band, temp's border columns first taken from the input as the stage does.
inline void filterReference(Planes& out, Planes temp, const Planes& in, const OfxRectI& band,
                            const Taps& taps) {
  borderColumnsReference(temp, in);
  columnsReference(temp, in, band, taps, kKernelLen);
  rowsReference(out, temp, band, taps, kKernelLen);
}

inline void blendReference(Planes& out, const Planes& in, const OfxRectI& band, float mix) {
  for (int c = 0; c < 3; ++c)
    for (int y = band.y1; y < band.y2; ++y)
      for (int x = band.x1; x < band.x2; ++x) {
        if (mix == 0.0f) {
          out.at(c, x, y) = in.at(c, x, y);
        } else if (mix != 1.0f) {
          const float fromInput = (1.0f - mix) * in.at(c, x, y);
          const float fromOutput = mix * out.at(c, x, y);
          out.at(c, x, y) = fromInput + fromOutput;
        }
      }
}

inline void forEachPixel(Planes& planes, const OfxRectI& rect, const std::function<void(int, float&)>& fn) {
  for (int c = 0; c < 3; ++c)
    for (int y = rect.y1; y < rect.y2; ++y)
      for (int x = rect.x1; x < rect.x2; ++x) fn(c, planes.at(c, x, y));
}
