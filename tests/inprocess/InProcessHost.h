// An OFX::ImageEffect bound to the test host's suites inside the test process, without loading a
// plug-in binary, so that engine stages can be run through OFX::ImageProcessor::process on the
// host's own worker threads.
#pragma once

#include <atomic>
#include <list>
#include <memory>

#include "ofxsImageEffect.h"
#include "ofxsProcessing.h"
#include "testhost/EffectNode.h"
#include "testhost/Host.h"
#include "testhost/Image.h"

class InProcessHost : private testhost::InstanceServices {
 public:
  explicit InProcessHost(unsigned cpuCount = 1);
  InProcessHost(const InProcessHost&) = delete;
  InProcessHost& operator=(const InProcessHost&) = delete;
  ~InProcessHost() override;

  OFX::ImageEffect& effect() { return *effect_; }
  testhost::Host& host() { return host_; }
  void setCpuCount(unsigned count) { host_.setCpuCount(count); }

  // The host answers the first `polls` abort polls with false and every later one with true;
  // a negative count never aborts. Resets the poll count.
  void abortAfterPolls(int polls);
  int abortPolls() const { return polls_; }

  // An image of the Support layer over a test image (float RGBA); the test image must outlive it.
  // With deviceData, the image's data is that device buffer, as on a GPU render.
  std::unique_ptr<OFX::Image> wrap(testhost::Image& image, void* deviceData = nullptr);

 private:
  OfxStatus getImage(const testhost::Clip& clip, OfxTime time, OfxPropertySetHandle* image) override;
  OfxStatus regionOfDefinition(const testhost::Clip& clip, OfxRectD* bounds) override;
  int pollAbort() override;

  testhost::Host host_;
  testhost::EffectNode node_;
  std::unique_ptr<OFX::ImageEffect> effect_;
  std::list<testhost::PropertySet> imageProps_;
  std::atomic<int> polls_{0};
  std::atomic<int> abortAfter_{-1};
};

// Runs a stage the way the render does: the window set, then process() on the host's workers.
void runStage(OFX::ImageProcessor& stage, const OfxRectI& window);
