/*
 * Checks image files by writing them to the temporary directory and reading them back, with the
 * project's own reader or with an independent one, so that a mistake shared by writer and reader
 * can't hide. The test chart is checked in memory, pixel by pixel.
 */
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "testhost/ImageFiles.h"
#include "testhost/TestChart.h"

namespace {

using testhost::Image;

// The names are fixed, so a later run overwrites the files, and each test needs a name of its own.
std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("testhost_" + name)).string();
}

// Each pixel gets its own v, so misplaced pixels show: at width 7, pixel (2, 3) has v = 23 and
// holds about {0.023, -23, 23000, 1/24}. The + 1 avoids a division by zero at the first pixel.
Image distinctValues(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float v = static_cast<float>(x + width * y);
      image.set(x, y, {v * 0.001f, -v, v * 1000.0f, 1.0f / (v + 1.0f)});
    }
  }
  return image;
}

TEST(ImageFiles, ExrRoundTripKeepsEveryFloat) {
  Image written = distinctValues(7, 5);
  std::string path = tempPath("roundtrip.exr");
  testhost::writeExr(path, written);
  Image read = testhost::readExr(path);
  EXPECT_TRUE(testhost::sameRect(read.bounds(), OfxRectI{0, 0, 7, 5}));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) EXPECT_EQ(read.at(x, y), written.at(x, y)) << x << "," << y;
  }
}

TEST(ImageFiles, ExrFilesAreUprightSoTheTopRowComesFirst) {
  Image image(3, 2, {0.0f, 0.0f, 0.0f, 1.0f});
  for (int x = 0; x < 3; ++x) image.set(x, 1, {0.0f, 1.0f, 0.0f, 1.0f});
  std::string path = tempPath("upright.exr");
  testhost::writeExr(path, image);

  Imf::InputFile file(path.c_str());
  std::vector<float> green(3);
  Imf::FrameBuffer frameBuffer;
  // The row stride of 0 puts any scanline at the start of the three floats, so scanline 0 fits
  // this small buffer. It must hold the green row, y = 1, the top one in memory.
  frameBuffer.insert("G", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(green.data()), sizeof(float), 0));
  file.setFrameBuffer(frameBuffer);
  file.readPixels(0, 0);
  EXPECT_EQ(green, (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

TEST(ImageFiles, PngPreviewIsAPngFile) {
  std::string path = tempPath("preview.png");
  testhost::writePngPreview(path, distinctValues(4, 3), [](float v) { return v; });
  std::ifstream file(path, std::ios::binary);
  char signature[8] = {};
  file.read(signature, 8);
  // Byte 0 of a PNG signature isn't a letter; the name sits in bytes 1 to 3.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST(TestChart, IsDeterministicOpaqueAndEncodedValueByValue) {
  auto linear = [](float v) { return v; };
  Image chart = testhost::makeTestChart(640, 360, linear);
  Image again = testhost::makeTestChart(640, 360, linear);
  // Doubling the encoding must double each colour exactly, which shows that it is applied to
  // single values, while alpha stays 1.
  Image doubled = testhost::makeTestChart(640, 360, [](float v) { return 2.0f * v; });
  float brightest = 0.0f;
  for (int y = 0; y < 360; ++y) {
    for (int x = 0; x < 640; ++x) {
      testhost::RGBA p = chart.at(x, y);
      ASSERT_EQ(p, again.at(x, y));
      ASSERT_EQ(p[3], 1.0f);
      for (int c = 0; c < 3; ++c) {
        ASSERT_GE(p[c], 0.0f);
        ASSERT_EQ(doubled.at(x, y)[c], 2.0f * p[c]);
        brightest = std::max(brightest, p[c]);
      }
    }
  }
  EXPECT_GE(brightest, 50.0f);
  EXPECT_LE(brightest, 200.0f);
}

}  // namespace
