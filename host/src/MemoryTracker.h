// Host memory handed to the plug-in through the image effect suite (image
// memory, lockable, its handle distinct from its data) and the memory suite, counted so tests can check that
// every block was freed and unlocked. Freed image memory goes back to a pool for the next request of
// the same size, as production hosts keep their image caches: otherwise every render would pay for
// faulting in fresh pages, which no real host makes a plug-in do.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "ofxImageEffect.h"
#include "testhost/Host.h"

namespace testhost {

class MemoryTracker {
 public:
  OfxStatus allocImage(size_t bytes, OfxImageMemoryHandle* handle);
  OfxStatus freeImage(OfxImageMemoryHandle handle);
  OfxStatus lockImage(OfxImageMemoryHandle handle, void** data);
  OfxStatus unlockImage(OfxImageMemoryHandle handle);
  OfxStatus alloc(size_t bytes, void** data);
  OfxStatus free(void* data);

  MemoryStats imageStats() const;
  MemoryStats plainStats() const;

 private:
  struct FreeDeleter {
    void operator()(void* data) const { std::free(data); }
  };
  using Block = std::unique_ptr<void, FreeDeleter>;
  struct ImageBlock {
    Block data;
    size_t bytes = 0;
    int locks = 0;
  };
  ImageBlock* findImage(OfxImageMemoryHandle handle);
  Block takePooled(size_t bytes);
  void returnToPool(Block data, size_t bytes);

  mutable std::mutex mutex_;
  std::map<OfxImageMemoryHandle, std::unique_ptr<ImageBlock>> imageBlocks_;
  std::map<void*, Block> plainBlocks_;
  std::multimap<size_t, Block> pool_;
  size_t pooledBytes_ = 0;
  int imageAllocations_ = 0;
  int plainAllocations_ = 0;
};

}  // namespace testhost
