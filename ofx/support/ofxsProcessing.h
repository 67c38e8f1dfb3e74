// Base of every processing stage: runs the path of the render's back end and, on the CPU, splits
// the render window into bands of rows over the host's workers.
#pragma once

#include <atomic>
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
  // Takes the back end the request selects, with its queue or stream.
  void setGPURenderArgs(const RenderArguments& args);

  void multiThreadFunction(unsigned int threadId, unsigned int nThreads) override;

  // Around the chosen path; a stage's preconditions and its results' borders go here.
  virtual void preProcess() {}
  // The whole work of the stage on the host's OpenCL queue or CUDA stream.
  virtual void processImagesOpenCL() {}
  virtual void processImagesCUDA() {}
  virtual void multiThreadProcessImages(OfxRectI window) = 0;
  virtual void postProcess() {}
  // preProcess, the back end's path (on the CPU: the bands over the host's workers), postProcess.
  // A Metal request has no path: the effect declares no Metal rendering.
  virtual void process();

  // Workers for the CPU path: min(host CPUs, min(width, 4096) x height / 4096), at least 1.
  unsigned int cpuWorkerCount() const;
  // Band of rows of worker threadId: ceil(height / nThreads) rows from threadId times that.
  OfxRectI bandOf(unsigned int threadId, unsigned int nThreads) const;
  bool cpuPathSelected() const { return _backend == Backend::CPU; }
  // Runs fn(firstRow, endRow) on the same workers over shares of `rows` rows, each in proportion
  // to its band: work on whole buffers that the render window's bands divide among them. Without
  // rows in the window, or in the buffer, fn runs once on the calling thread for all the rows.
  void forEachRowShare(int rows, const std::function<void(int firstRow, int endRow)>& fn);

  // Asks the host whether to abort, from any worker. Once it has answered true every later call
  // answers true without asking: the standard lets a host take the answer back, and no row may
  // then run on what the aborted ones left undone.
  bool abortRequested() const;
  // Whether a poll of this stage was answered true; nothing after such a stage may run.
  bool abortSeen() const { return _abortSeen.load(); }

 protected:
  // Runs fn over the bands of the CPU path, on the same workers; returns when all are done.
  void forEachBand(const std::function<void(const OfxRectI&)>& fn);

  ImageEffect& _effect;
  Image* _dstImg = nullptr;
  OfxRectI _renderWindow{0, 0, 0, 0};
  Backend _backend = Backend::CPU;
  void* _pOpenCLCmdQ = nullptr;  // cl_command_queue, with an OpenCL request only
  void* _pCudaStream = nullptr;  // cudaStream_t, with a CUDA request only

 private:
  mutable std::atomic<bool> _abortSeen{false};
};

}  // namespace OFX
