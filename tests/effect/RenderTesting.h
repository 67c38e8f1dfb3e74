// Frames, renders and comparisons shared by the render tests.
#pragma once

#include <string>

#include "testhost/Effect.h"
#include "testhost/Image.h"

// A small frame with a ramp, colour and a bright highlight, in Kessa4 code values.
testhost::Image smallChart(int width, int height);

struct Look {
  int negStock = 0, printStock = 0, colorSpaceTransform = 0;
  double weave = 0.0, color = 1.0;
};

// Sets the look's choices and amounts and the Source, then renders; a bare time converts to a
// request over the whole frame.
OfxStatus render(testhost::Instance& instance, const Look& look, const testhost::Image& source,
                 const testhost::RenderRequest& request = testhost::RenderRequest(3.0));

// Empty when every pixel is finite and keeps the Source alpha; else the first bad pixel.
std::string firstBadPixel(const testhost::Image& out, const testhost::Image& source);

bool sameImage(const testhost::Image& a, const testhost::Image& b);

// Empty when both images hold the same bits everywhere (NaN payloads included); else the first
// pixel that differs, with both values.
std::string firstDifferentPixel(const testhost::Image& expected, const testhost::Image& actual);

// An image of the frame's bounds that the host would hand over: every pixel the host's NaN.
testhost::Image untouchedOutput(const testhost::Image& frame);

// Copies the pixels of the rectangle from one image into another of the same bounds.
void copyRegion(testhost::Image& into, const testhost::Image& from, const OfxRectI& region);
