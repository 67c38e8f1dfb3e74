/*
 * Drives one processing stage from a render request to its results. process checks the
 * destination, then runs preProcess, the path of the chosen back end and postProcess; on the CPU
 * the inherited multiThread calls multiThreadFunction on each worker, which derives its own band
 * from its index. forEachBand and forEachRowShare reuse that split for extra passes inside a
 * stage. The window and back end must be set before process, because worker count and bands are
 * computed from them.
 */
#include "ofxsProcessing.h"

#include <algorithm>
#include <cstdint>

namespace OFX {

namespace {
// Adapts a plain function to the Processor interface. It holds references, which is enough because
// forEachBand keeps both objects alive until multiThread returns.
class BandRunner : public MultiThread::Processor {
 public:
  BandRunner(const ImageProcessor& owner, const std::function<void(const OfxRectI&)>& fn)
      : owner_(owner), fn_(fn) {}
  void multiThreadFunction(unsigned int threadId, unsigned int nThreads) override {
    const OfxRectI band = owner_.bandOf(threadId, nThreads);
    if (band.y1 < band.y2) fn_(band);
  }

 private:
  const ImageProcessor& owner_;
  const std::function<void(const OfxRectI&)>& fn_;
};
}  // namespace

ImageProcessor::~ImageProcessor() = default;

void ImageProcessor::setGPURenderArgs(const RenderArguments& args) {
  _backend = backendOf(args);
  // The handle that does not belong to the chosen back end is cleared, so nothing is left from an
  // earlier request.
  _pOpenCLCmdQ = _backend == Backend::OpenCL ? args.pOpenCLCmdQ : nullptr;
  _pCudaStream = _backend == Backend::CUDA ? args.pCudaStream : nullptr;
}

unsigned int ImageProcessor::cpuWorkerCount() const {
  const int64_t width = std::max(0, _renderWindow.x2 - _renderWindow.x1);
  const int64_t height = std::max(0, _renderWindow.y2 - _renderWindow.y1);
  // Capping the width at 4096 keeps the count at or below the number of rows. A 256 x 64 window
  // gives 16384 / 4096 = 4 workers; 8192 x 2 gives 2, not 4.
  const int64_t byArea = std::min<int64_t>(width, 4096) * height / 4096;
  const int64_t count = std::min<int64_t>(MultiThread::getNumCPUs(), byArea);
  return static_cast<unsigned int>(std::max<int64_t>(1, count));
}

OfxRectI ImageProcessor::bandOf(unsigned int threadId, unsigned int nThreads) const {
  const int64_t height = std::max(0, _renderWindow.y2 - _renderWindow.y1);
  // Rounding up covers every row, and the clamps below trim the tail. Ten rows on 4 workers give
  // bands of 3, 3, 3 and 1; five rows give 2, 2, 1 and an empty band, which callers skip.
  const int64_t rows = (height + nThreads - 1) / nThreads;
  const int64_t y1 = std::min<int64_t>(_renderWindow.y1 + rows * threadId, _renderWindow.y2);
  const int64_t y2 = std::min<int64_t>(y1 + rows, _renderWindow.y2);
  return {_renderWindow.x1, static_cast<int>(y1), _renderWindow.x2, static_cast<int>(y2)};
}

bool ImageProcessor::abortRequested() const {
  if (_abortSeen.load()) return true;
  if (!_effect.abort()) return false;
  // Nothing resets the flag, so a stage object that has seen an abort stays aborted for its whole
  // life.
  _abortSeen.store(true);
  return true;
}

void ImageProcessor::multiThreadFunction(unsigned int threadId, unsigned int nThreads) {
  const OfxRectI band = bandOf(threadId, nThreads);
  if (band.y1 < band.y2) multiThreadProcessImages(band);
}

void ImageProcessor::forEachBand(const std::function<void(const OfxRectI&)>& fn) {
  BandRunner runner(*this, fn);
  runner.multiThread(cpuWorkerCount());
}

void ImageProcessor::forEachRowShare(int rows, const std::function<void(int, int)>& fn) {
  const int64_t windowRows = int64_t{_renderWindow.y2} - _renderWindow.y1;
  if (windowRows <= 0 || rows <= 0) {
    fn(0, rows);
    return;
  }
  forEachBand([&](const OfxRectI& band) {
    // A band's end and the next band's start go through the same formula, so the shares meet
    // without gap or overlap. With 10 window rows in bands of 3, 3, 3 and 1 and a 5-row buffer,
    // the shares are 0-1, 1-3, 3-4 and 4-5. The product is 64-bit so it can't overflow.
    const int first = static_cast<int>((band.y1 - _renderWindow.y1) * int64_t{rows} / windowRows);
    const int end = static_cast<int>((band.y2 - _renderWindow.y1) * int64_t{rows} / windowRows);
    if (first < end) fn(first, end);
  });
}

void ImageProcessor::process() {
  // A destination image, when one is set, must hold the whole window.
  if (_dstImg && !rectContains(_dstImg->getBounds(), _renderWindow)) return;
  preProcess();
  switch (_backend) {
    case Backend::OpenCL:
      processImagesOpenCL();
      break;
    case Backend::CUDA:
      processImagesCUDA();
      break;
    case Backend::CPU:
      // A worker's exception is rethrown from here, in which case postProcess does not run.
      multiThread(cpuWorkerCount());
      break;
    case Backend::Metal:
      break;
  }
  postProcess();
}

}  // namespace OFX
