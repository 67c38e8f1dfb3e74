// The host's OpenCL device: a context and an in-order queue on the first device
// found, and the float RGBA image buffers of a render (tightly packed rows,
// pixel (x, y) at y * width + x relative to the image bounds).
#pragma once

#include <memory>

#include "testhost/Image.h"

namespace testhost {

class OpenCLDevice {
 public:
  // A cl_mem the host owns for the length of one render.
  class Buffer {
   public:
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer();
    void* mem() const { return mem_; }

   private:
    friend class OpenCLDevice;
    explicit Buffer(void* mem) : mem_(mem) {}
    void* mem_;
  };

  // Throws std::runtime_error without a usable device (or without OpenCL support
  // in this build).
  OpenCLDevice();
  OpenCLDevice(const OpenCLDevice&) = delete;
  OpenCLDevice& operator=(const OpenCLDevice&) = delete;
  ~OpenCLDevice();

  // The cl_command_queue.
  void* queue() const;
  std::unique_ptr<Buffer> upload(const Image& image);
  // Waits for the queue, then reads the buffer into the image.
  void download(const Buffer& buffer, Image& image);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testhost
