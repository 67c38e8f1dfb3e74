// A loaded OFX binary: the bundle directory "X.ofx.bundle" or the "X.ofx" file
// itself. Loading refuses files without the two entry points and plug-ins that
// are not image effects of API version 1; destruction unloads the library.
#pragma once

#include <memory>
#include <string>

#include "ofxCore.h"

namespace testhost {

class PluginBinary {
 public:
  // Null with a readable reason in *error when the binary is refused.
  static std::unique_ptr<PluginBinary> load(const std::string& path, std::string* error = nullptr);
  PluginBinary(const PluginBinary&) = delete;
  PluginBinary& operator=(const PluginBinary&) = delete;
  ~PluginBinary();

  const std::string& filePath() const { return filePath_; }
  // The bundle directory, or the file's directory when loaded from a bare file.
  const std::string& bundlePath() const { return bundlePath_; }
  int pluginCount() const { return count_; }
  OfxPlugin& plugin(int index) const;

 private:
  PluginBinary(void* library, std::string filePath, std::string bundlePath);
  // Empty when every plug-in is an image effect the host can drive.
  std::string inspectPlugins();

  void* library_;
  std::string filePath_;
  std::string bundlePath_;
  OfxGetPluginFn getPlugin_ = nullptr;
  int count_ = 0;
};

// The library inside a bundle: X.ofx.bundle/Contents/Linux-x86-64/X.ofx.
std::string bundleLibraryPath(const std::string& bundleDir);

}  // namespace testhost
