// Base of every processing stage: picks the back end the render request enables and, on the
// CPU, splits the render window into bands of rows over the host's workers.
#pragma once

#include <functional>

#include "ofxsImageEffect.h"
#include "ofxsMultiThread.h"

namespace OFX {

class ImageProcessor : public MultiThread::Processor {
 public:
  explicit ImageProcessor(ImageEffect& effect) : _effect(effect) {}
  ~ImageProcessor() override;

  void setDstImg(Image* image) { _dstImg = image; }
  void setRenderWindow(const OfxRectI& window) { _renderWindow = window; }
  // Takes the three enabled flags, and each queue or stream only when its flag is set.
  void setGPURenderArgs(const RenderArguments& args);

  void multiThreadFunction(unsigned int threadId, unsigned int nThreads) override;

  virtual void preProcess() {}
  virtual void processImagesOpenCL() {}
  virtual void processImagesCUDA() {}
  virtual void processImagesMetal() {}
  virtual void multiThreadProcessImages(OfxRectI window) = 0;
  virtual void postProcess() {}
  // OpenCL if enabled, else CUDA, else Metal, else the CPU bands.
  virtual void process();

  // Workers for the CPU path: min(host CPUs, min(width, 4096) x height / 4096), at least 1.
  unsigned int cpuWorkerCount() const;
  // Band of rows of worker threadId: ceil(height / nThreads) rows from threadId times that.
  OfxRectI bandOf(unsigned int threadId, unsigned int nThreads) const;
  bool cpuPathSelected() const {
    return !_isEnabledOpenCLRender && !_isEnabledCudaRender && !_isEnabledMetalRender;
  }

 protected:
  // Runs fn over the bands of the CPU path, on the same workers; returns when all are done.
  void forEachBand(const std::function<void(const OfxRectI&)>& fn);

  ImageEffect& _effect;
  Image* _dstImg = nullptr;
  OfxRectI _renderWindow{0, 0, 0, 0};
  bool _isEnabledOpenCLRender = false;
  bool _isEnabledCudaRender = false;
  bool _isEnabledMetalRender = false;
  void* _pOpenCLCmdQ = nullptr;
  void* _pCudaStream = nullptr;
  void* _pMetalCmdQ = nullptr;
};

}  // namespace OFX
