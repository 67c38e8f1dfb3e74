// The border operations of the planar buffers on a stage's workers: the rows of the buffer shared
// out in proportion to the stage's bands, each worker filling the borders of its share.
#pragma once

#include "PlanarPixel.h"
#include "ofxsProcessing.h"

inline void extendEdgesOnWorkers(OFX::ImageProcessor& stage, const PlanarPixel& buffer) {
  stage.forEachRowShare(buffer.imageHeight(), [&](int first, int end) { buffer.extendEdges(first, end); });
}

inline void fillBorderColumnsOnWorkers(OFX::ImageProcessor& stage, const PlanarPixel& target,
                                       const PlanarPixel& source) {
  stage.forEachRowShare(target.imageHeight(),
                        [&](int first, int end) { target.fillBorderColumns(source, first, end); });
}
