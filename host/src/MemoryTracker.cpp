/*
 * Hands out aligned memory and keeps each block in a map until it is freed, so that live blocks
 * can be counted and unknown handles refused. Image memory is reached through a handle that must
 * be locked to get at the data, and its blocks are pooled for reuse; plain memory is released
 * outright. One mutex guards the maps, the pool and the counters.
 */
#include "MemoryTracker.h"

#include <cstdlib>

namespace testhost {
namespace {

// Cache-line alignment, so the plug-in's vector loops never straddle a line.
constexpr size_t kAlignment = 64;
// At most 4 GiB of freed image memory is kept for reuse.
constexpr size_t kPoolLimit = size_t{4} << 30;

// Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 becomes 128, 64 stays
// 64, and 0 becomes 64 so that an empty request still gets a block.
size_t roundedSize(size_t bytes) {
  const size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
  return rounded == 0 ? kAlignment : rounded;
}

void* allocateAligned(size_t bytes) {
  return std::aligned_alloc(kAlignment, roundedSize(bytes));
}

}  // namespace

// Takes no lock itself; callers hold mutex_ already.
MemoryTracker::ImageBlock* MemoryTracker::findImage(OfxImageMemoryHandle handle) {
  auto it = imageBlocks_.find(handle);
  return it == imageBlocks_.end() ? nullptr : it->second.get();
}

// Reuses only a block of the same rounded size, so requests for 100 and 120 bytes share the
// 128-byte blocks. A reused block keeps its old contents. Callers hold mutex_.
MemoryTracker::Block MemoryTracker::takePooled(size_t bytes) {
  auto it = pool_.find(roundedSize(bytes));
  if (it == pool_.end()) return Block(allocateAligned(bytes));
  Block data = std::move(it->second);
  pooledBytes_ -= it->first;
  pool_.erase(it);
  return data;
}

void MemoryTracker::returnToPool(Block data, size_t bytes) {
  const size_t size = roundedSize(bytes);
  // Past the limit the block is not kept, and its memory is released when data goes out of scope.
  if (pooledBytes_ + size > kPoolLimit) return;
  pooledBytes_ += size;
  pool_.emplace(size, std::move(data));
}

OfxStatus MemoryTracker::allocImage(size_t bytes, OfxImageMemoryHandle* handle) {
  if (handle == nullptr) return kOfxStatErrBadHandle;
  std::lock_guard<std::mutex> lock(mutex_);
  Block data = takePooled(bytes);
  if (!data) return kOfxStatErrMemory;
  // The handle is the address of this record, not of the pixels. The record is held by pointer, so
  // its address stays valid while the map changes.
  auto block = std::make_unique<ImageBlock>(ImageBlock{std::move(data), bytes});
  *handle = reinterpret_cast<OfxImageMemoryHandle>(block.get());
  imageBlocks_[*handle] = std::move(block);
  ++imageAllocations_;
  return kOfxStatOK;
}

OfxStatus MemoryTracker::freeImage(OfxImageMemoryHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = imageBlocks_.find(handle);
  if (it == imageBlocks_.end()) return kOfxStatErrBadHandle;
  returnToPool(std::move(it->second->data), it->second->bytes);
  imageBlocks_.erase(it);
  return kOfxStatOK;
}

OfxStatus MemoryTracker::lockImage(OfxImageMemoryHandle handle, void** data) {
  std::lock_guard<std::mutex> lock(mutex_);
  ImageBlock* block = findImage(handle);
  if (block == nullptr || data == nullptr) return kOfxStatErrBadHandle;
  // Locks are counted, so each one needs its own unlock.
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
  // Allocated before the lock is taken, so other threads do not wait for it.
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
  // Erasing the entry releases the memory; a pointer that is not in the map erases nothing and is
  // refused.
  return plainBlocks_.erase(data) == 1 ? kOfxStatOK : kOfxStatErrBadHandle;
}

MemoryStats MemoryTracker::imageStats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  MemoryStats stats{static_cast<int>(imageBlocks_.size()), 0, imageAllocations_};
  // A block locked several times counts once.
  for (const auto& entry : imageBlocks_) stats.lockedBlocks += entry.second->locks > 0 ? 1 : 0;
  return stats;
}

MemoryStats MemoryTracker::plainStats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return MemoryStats{static_cast<int>(plainBlocks_.size()), 0, plainAllocations_};
}

}  // namespace testhost
