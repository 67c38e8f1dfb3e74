/*
 * Finds a plug-in library, given as a plain file or as a bundle directory, opens it and accepts it
 * only if its plug-ins are image effects of the expected API version. load runs these steps in
 * order and returns null with a reason when one fails. The object it returns owns the library and
 * closes it on destruction, so what plugin() hands out must not be used after that.
 */
#include "testhost/PluginBinary.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

#include "ofxImageEffect.h"

namespace testhost {
namespace fs = std::filesystem;

namespace {

// ThreadSanitizer's atexit keeps no record of which library registered a handler, so a handler
// that a plug-in's statically linked runtime registers (the CUDA runtime's, for one) would be run
// at exit from an unloaded library. Under ThreadSanitizer the library therefore stays mapped after
// its unload; everywhere else the host unloads it as a real host does.
#if defined(__SANITIZE_THREAD__)
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
// RTLD_NOW makes an unresolved function fail in dlopen, where load can report it, instead of at
// its first call. RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded
// later.
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL;
#endif

constexpr const char* kBundleSuffix = ".bundle";

bool isBundleDir(const fs::path& path) {
  return fs::is_directory(path) && path.filename().string().size() > std::string(kBundleSuffix).size() &&
         path.extension() == kBundleSuffix;
}

std::unique_ptr<PluginBinary> refuse(const std::string& reason, std::string* error) {
  if (error != nullptr) *error = reason;
  return nullptr;
}

}  // namespace

std::string bundleLibraryPath(const std::string& bundleDir) {
  fs::path bundle = fs::path(bundleDir);
  // A trailing slash leaves an empty filename, and parent_path drops it. From
  // "/p/Blur.ofx.bundle/" the stem then removes just the last extension, which gives
  // /p/Blur.ofx.bundle/Contents/Linux-x86-64/Blur.ofx.
  if (bundle.filename().empty()) bundle = bundle.parent_path();
  return (bundle / "Contents" / "Linux-x86-64" / bundle.stem()).string();
}

PluginBinary::PluginBinary(void* library, std::string filePath, std::string bundlePath)
    : library_(library), filePath_(std::move(filePath)), bundlePath_(std::move(bundlePath)) {}

PluginBinary::~PluginBinary() {
  dlclose(library_);
}

std::unique_ptr<PluginBinary> PluginBinary::load(const std::string& path, std::string* error) {
  fs::path given = fs::path(path);
  if (given.filename().empty()) given = given.parent_path();
  bool bundle = isBundleDir(given);
  std::string file = bundle ? bundleLibraryPath(given.string()) : given.string();
  if (!fs::is_regular_file(file)) return refuse("no plug-in library at " + file, error);

  void* library = dlopen(file.c_str(), kLoadFlags);
  if (library == nullptr) return refuse("cannot load " + file + ": " + dlerror(), error);
  std::string bundlePath = bundle ? given.string() : fs::path(file).parent_path().string();
  // From here on binary owns the library, so a refusal after the inspection closes it too. The
  // reason is a separate string and survives the unload.
  std::unique_ptr<PluginBinary> binary(new PluginBinary(library, file, bundlePath));
  std::string reason = binary->inspectPlugins();
  return reason.empty() ? std::move(binary) : refuse(file + ": " + reason, error);
}

std::string PluginBinary::inspectPlugins() {
  auto getCount = reinterpret_cast<OfxGetNumberOfPluginsFn>(dlsym(library_, "OfxGetNumberOfPlugins"));
  auto getPlugin = reinterpret_cast<OfxGetPluginFn>(dlsym(library_, "OfxGetPlugin"));
  if (getCount == nullptr || getPlugin == nullptr) {
    return "not an OFX plug-in (OfxGetNumberOfPlugins or OfxGetPlugin missing)";
  }
  getPlugin_ = getPlugin;
  count_ = getCount();
  if (count_ <= 0) return "the binary declares no plug-in";
  // One unsuitable plug-in refuses the whole binary, so plugin() can later rely on what was
  // checked here.
  for (int index = 0; index < count_; ++index) {
    const OfxPlugin* plugin = getPlugin(index);
    if (plugin == nullptr) return "OfxGetPlugin(" + std::to_string(index) + ") returned no plug-in";
    // A std::string must not be built from a null pointer, so a missing API name becomes an empty
    // one and fails the comparison below.
    std::string api = plugin->pluginApi != nullptr ? plugin->pluginApi : "";
    if (api != kOfxImageEffectPluginApi || plugin->apiVersion != kOfxImageEffectPluginApiVersion) {
      return "plug-in " + std::to_string(index) + " has API \"" + api + "\" version " +
             std::to_string(plugin->apiVersion) + ", expected \"" kOfxImageEffectPluginApi "\" version 1";
    }
  }
  return {};
}

OfxPlugin& PluginBinary::plugin(int index) const {
  // count_ was set by inspectPlugins, which load runs before it hands out the object.
  if (index < 0 || index >= count_) throw std::out_of_range("no plug-in " + std::to_string(index));
  return *getPlugin_(index);
}

}  // namespace testhost
