#include "testhost/ImageFiles.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "RowShares.h"

namespace testhost {
namespace {

constexpr const char* kChannels[] = {"R", "G", "B", "A"};
constexpr size_t kPixelBytes = sizeof(RGBA);

// Points one slice per channel at an upright (top row first) RGBA buffer.
Imf::FrameBuffer uprightFrameBuffer(std::vector<float>& upright, const Imath::Box2i& window) {
  int width = window.max.x - window.min.x + 1;
  Imf::FrameBuffer frameBuffer;
  for (int c = 0; c < 4; ++c) {
    frameBuffer.insert(kChannels[c], Imf::Slice::Make(Imf::FLOAT, upright.data() + c, window, kPixelBytes,
                                                      kPixelBytes * width, 1, 1, c == 3 ? 1.0 : 0.0));
  }
  return frameBuffer;
}

// Copies rows between a bottom-up image and an upright buffer; the swap is its
// own inverse.
void flipRows(const float* from, float* to, int width, int height) {
  size_t rowFloats = static_cast<size_t>(width) * 4;
  for (int row = 0; row < height; ++row) {
    std::copy_n(from + row * rowFloats, rowFloats, to + (height - 1 - row) * rowFloats);
  }
}

uint8_t toByte(float value) {
  if (std::isnan(value)) return 0;
  return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// OpenEXR compresses and decompresses blocks of lines on the workers of its global thread pool,
// which has none until it is given some: one for each of the machine's threads.
int exrThreads() {
  static const int threads = [] {
    const int count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    Imf::setGlobalThreadCount(count);
    return count;
  }();
  return threads;
}

// Room for libpng's reason when it gives up.
using PngReason = char[256];

void keepPngReason(png_structp png, png_const_charp message) {
  std::snprintf(*static_cast<PngReason*>(png_get_error_ptr(png)), sizeof(PngReason), "%s", message);
  png_longjmp(png, 1);
}

// libpng reports errors by longjmp back here, so this frame holds plain data only. A preview is
// written for a quick look: one row filter and run-length matching at the fastest level, which cost
// little in size against what the default search for the best filter and match costs in time.
bool writePngRows(FILE* file, int width, int height, png_bytep* rows, PngReason& reason) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, keepPngReason, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_strategy(png, Z_RLE);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::runtime_error writeFailure(const std::string& path, const std::string& reason) {
  return std::runtime_error("cannot write " + path + ": " + reason);
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

Image readExr(const std::string& path) {
  try {
    Imf::InputFile file(path.c_str(), exrThreads());
    const Imath::Box2i& window = file.header().dataWindow();
    int width = window.max.x - window.min.x + 1;
    int height = window.max.y - window.min.y + 1;
    std::vector<float> upright(static_cast<size_t>(width) * height * 4);
    file.setFrameBuffer(uprightFrameBuffer(upright, window));
    file.readPixels(window.min.y, window.max.y);
    Image image(width, height);
    flipRows(upright.data(), image.data(), width, height);
    return image;
  } catch (const std::exception& error) {
    throw std::runtime_error("cannot read " + path + ": " + error.what());
  }
}

void writeExr(const std::string& path, const Image& image) {
  try {
    Imf::Header header(image.width(), image.height());
    for (const char* channel : kChannels) header.channels().insert(channel, Imf::Channel(Imf::FLOAT));
    std::vector<float> upright(image.byteCount() / sizeof(float));
    flipRows(image.data(), upright.data(), image.width(), image.height());
    Imf::OutputFile file(path.c_str(), header, exrThreads());
    file.setFrameBuffer(uprightFrameBuffer(upright, header.dataWindow()));
    file.writePixels(image.height());
  } catch (const std::exception& error) {
    throw writeFailure(path, error.what());
  }
}

void writePngPreview(const std::string& path, const Image& image,
                     const std::function<float(float)>& display) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw writeFailure(path, std::strerror(errno));
  std::vector<uint8_t> rgb(static_cast<size_t>(image.width()) * image.height() * 3);
  forEachRowShare(image.height(), [&](int firstRow, int endRow) {
    for (int row = firstRow; row < endRow; ++row) {
      const float* source = image.data() + static_cast<size_t>(image.height() - 1 - row) * image.width() * 4;
      uint8_t* target = rgb.data() + static_cast<size_t>(row) * image.width() * 3;
      for (int i = 0; i < image.width() * 3; ++i) target[i] = toByte(display(source[i / 3 * 4 + i % 3]));
    }
  });
  std::vector<png_bytep> rows(image.height());
  for (int row = 0; row < image.height(); ++row)
    rows[row] = rgb.data() + static_cast<size_t>(row) * image.width() * 3;
  PngReason reason = "libpng could not start";
  if (!writePngRows(file.get(), image.width(), image.height(), rows.data(), reason))
    throw writeFailure(path, reason);
  // Buffered bytes that do not fit on the disk fail here, not before.
  if (std::fclose(file.release()) != 0) throw writeFailure(path, std::strerror(errno));
}

}  // namespace testhost
