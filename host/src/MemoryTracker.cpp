#include "MemoryTracker.h"

#include <cstdlib>

namespace testhost {
namespace {

// Cache-line alignment, so the plug-in's vector loops never straddle a line.
constexpr size_t kAlignment = 64;

void* allocateAligned(size_t bytes) {
  size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
  return std::aligned_alloc(kAlignment, rounded == 0 ? kAlignment : rounded);
}

}  // namespace

MemoryTracker::ImageBlock* MemoryTracker::findImage(OfxImageMemoryHandle handle) {
  auto it = imageBlocks_.find(handle);
  return it == imageBlocks_.end() ? nullptr : it->second.get();
}

OfxStatus MemoryTracker::allocImage(size_t bytes, OfxImageMemoryHandle* handle) {
  if (handle == nullptr) return kOfxStatErrBadHandle;
  Block data(allocateAligned(bytes));
  if (!data) return kOfxStatErrMemory;
  std::lock_guard<std::mutex> lock(mutex_);
  auto block = std::make_unique<ImageBlock>(ImageBlock{std::move(data)});
  *handle = reinterpret_cast<OfxImageMemoryHandle>(block.get());
  imageBlocks_[*handle] = std::move(block);
  ++imageAllocations_;
  return kOfxStatOK;
}

OfxStatus MemoryTracker::freeImage(OfxImageMemoryHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  return imageBlocks_.erase(handle) == 1 ? kOfxStatOK : kOfxStatErrBadHandle;
}

OfxStatus MemoryTracker::lockImage(OfxImageMemoryHandle handle, void** data) {
  std::lock_guard<std::mutex> lock(mutex_);
  ImageBlock* block = findImage(handle);
  if (block == nullptr || data == nullptr) return kOfxStatErrBadHandle;
  ++block->locks;
  *data = block->data.get();
  return kOfxStatOK;
}

OfxStatus MemoryTracker::unlockImage(OfxImageMemoryHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  ImageBlock* block = findImage(handle);
  if (block == nullptr || block->locks == 0) return kOfxStatErrBadHandle;
  --block->locks;
  return kOfxStatOK;
}

OfxStatus MemoryTracker::alloc(size_t bytes, void** data) {
  if (data == nullptr) return kOfxStatErrBadHandle;
  Block block(allocateAligned(bytes));
  if (!block) return kOfxStatErrMemory;
  std::lock_guard<std::mutex> lock(mutex_);
  *data = block.get();
  plainBlocks_[*data] = std::move(block);
  ++plainAllocations_;
  return kOfxStatOK;
}

OfxStatus MemoryTracker::free(void* data) {
  std::lock_guard<std::mutex> lock(mutex_);
  return plainBlocks_.erase(data) == 1 ? kOfxStatOK : kOfxStatErrBadHandle;
}

MemoryStats MemoryTracker::imageStats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  MemoryStats stats{static_cast<int>(imageBlocks_.size()), 0, imageAllocations_};
  for (const auto& entry : imageBlocks_) stats.lockedBlocks += entry.second->locks > 0 ? 1 : 0;
  return stats;
}

MemoryStats MemoryTracker::plainStats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return MemoryStats{static_cast<int>(plainBlocks_.size()), 0, plainAllocations_};
}

}  // namespace testhost
