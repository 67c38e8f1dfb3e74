// The first stage of a render: red, green and blue of the Source image into the three planes.
#pragma once

#include "PlanarPixel.h"
#include "ofxsProcessing.h"

class ProcessConvertToPlanar : public OFX::ImageProcessor {
 public:
  explicit ProcessConvertToPlanar(OFX::ImageEffect& effect) : OFX::ImageProcessor(effect) {}
  ~ProcessConvertToPlanar() override;

  void multiThreadProcessImages(OfxRectI window) override;

  OFX::Image* srcImage = nullptr;  // not owned
  PlanarPixel dst;                 // written
};
