// A plug-in written straight against the OFX C API, to exercise the test host
// on its own. Render copies Source times `gain` into Output (mode "copy") or
// leaves the Output alone (mode "skip"), polling abort once per row; the
// instance disables `gain` while `mode` is "skip"; identity when gain is 1.
#include <CL/cl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ExportOnePlugin.h"
#include "ofxGPURender.h"
#include "ofxImageEffect.h"

namespace {

// setHost has to store the host before the load action runs, since load fetches the suites below
// through it. The other actions use those suites without checking them.
OfxHost* gHost = nullptr;
const OfxPropertySuiteV1* gProps = nullptr;
const OfxImageEffectSuiteV1* gEffects = nullptr;
const OfxParameterSuiteV1* gParams = nullptr;
const OfxMultiThreadSuiteV1* gThreads = nullptr;
const OfxMessageSuiteV1* gMessages = nullptr;

constexpr int kModeCopy = 0;

// Longer text is cut to 255 characters. The finished text goes through "%s", so a percent sign in
// it isn't read as a format again.
void log(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  gMessages->message(nullptr, kOfxMessageLog, "probe", "%s", text);
}

// Asks for version 1 of a suite. A null answer means the host doesn't have it, and the caller's
// pointer is then null too.
template <typename Suite>
bool fetch(const char* name, const Suite** suite) {
  *suite = static_cast<const Suite*>(gHost->fetchSuite(gHost->host, name, 1));
  return *suite != nullptr;
}

// Stops at the first missing suite and reports a missing host feature, so no later action should
// run with a null suite pointer.
OfxStatus load() {
  bool all = fetch(kOfxPropertySuite, &gProps) && fetch(kOfxImageEffectSuite, &gEffects) &&
             fetch(kOfxParameterSuite, &gParams) && fetch(kOfxMultiThreadSuite, &gThreads) &&
             fetch(kOfxMessageSuite, &gMessages);
  return all ? kOfxStatOK : kOfxStatErrMissingHostFeature;
}

OfxPropertySetHandle effectProps(OfxImageEffectHandle effect) {
  OfxPropertySetHandle props = nullptr;
  gEffects->getPropertySet(effect, &props);
  return props;
}

// Of the property calls, only the last has its status kept. It is logged, not returned, so a host
// without that property still gets OK and the tests can read the status from the message.
OfxStatus describe(OfxImageEffectHandle effect) {
  OfxPropertySetHandle props = effectProps(effect);
  gProps->propSetString(props, kOfxPropLabel, 0, "Probe");
  gProps->propSetString(props, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextFilter);
  gProps->propSetString(props, kOfxImageEffectPropSupportedContexts, 1, kOfxImageEffectContextGeneral);
  gProps->propSetString(props, kOfxImageEffectPropSupportedPixelDepths, 0, kOfxBitDepthFloat);
  OfxStatus status = gProps->propSetString(props, kOfxImageEffectPropCudaStreamSupported, 0, "true");
  log("set CudaStreamSupported: %d", status);
  return kOfxStatOK;
}

OfxParamHandle param(OfxImageEffectHandle effect, const char* name) {
  OfxParamSetHandle params = nullptr;
  gEffects->getParamSet(effect, &params);
  OfxParamHandle handle = nullptr;
  gParams->paramGetHandle(params, name, &handle, nullptr);
  return handle;
}

// The order of definition matters to the tests, which compare the clip and parameter lists as
// sequences. The option indexes matter to render: "copy" at 0 has to agree with kModeCopy.
OfxStatus describeInContext(OfxImageEffectHandle effect) {
  OfxPropertySetHandle clip = nullptr;
  gEffects->clipDefine(effect, kOfxImageEffectSimpleSourceClipName, &clip);
  gProps->propSetString(clip, kOfxImageEffectPropSupportedComponents, 0, kOfxImageComponentRGBA);
  gEffects->clipDefine(effect, kOfxImageEffectOutputClipName, &clip);
  gProps->propSetString(clip, kOfxImageEffectPropSupportedComponents, 0, kOfxImageComponentRGBA);
  gProps->propSetString(clip, kOfxImageEffectPropSupportedComponents, 1, kOfxImageComponentAlpha);

  OfxParamSetHandle params = nullptr;
  gEffects->getParamSet(effect, &params);
  OfxPropertySetHandle page = nullptr, gain = nullptr, mode = nullptr;
  gParams->paramDefine(params, kOfxParamTypePage, "Controls", &page);
  gParams->paramDefine(params, kOfxParamTypeDouble, "gain", &gain);
  gProps->propSetDouble(gain, kOfxParamPropDefault, 0, 1.0);
  gParams->paramDefine(params, kOfxParamTypeChoice, "mode", &mode);
  gProps->propSetString(mode, kOfxParamPropChoiceOption, 0, "copy");
  gProps->propSetString(mode, kOfxParamPropChoiceOption, 1, "skip");
  gProps->propSetString(page, kOfxParamPropPageChild, 0, "gain");
  gProps->propSetString(page, kOfxParamPropPageChild, 1, "mode");
  return kOfxStatOK;
}

// The value comes back through a variadic call that can't check types, so the variable must match
// the parameter's kind: a double here, an int for "mode".
double gainAt(OfxImageEffectHandle effect, OfxTime time) {
  double gain = 0.0;
  gParams->paramGetValueAtTime(param(effect, "gain"), time, &gain);
  return gain;
}

OfxStatus isIdentity(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs, OfxPropertySetHandle outArgs) {
  OfxTime time = 0.0;
  gProps->propGetDouble(inArgs, kOfxPropTime, 0, &time);
  if (gainAt(effect, time) != 1.0) return kOfxStatReplyDefault;
  gProps->propSetString(outArgs, kOfxPropName, 0, kOfxImageEffectSimpleSourceClipName);
  gProps->propSetDouble(outArgs, kOfxPropTime, 0, time + 0.5);
  return kOfxStatOK;
}

// Handles changes of "mode" only. It reads the current choice back from the host, so the new value
// must be set before this action is sent.
OfxStatus instanceChanged(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs) {
  char* name = nullptr;
  gProps->propGetString(inArgs, kOfxPropName, 0, &name);
  if (std::strcmp(name, "mode") != 0) return kOfxStatReplyDefault;
  int mode = 0;
  gParams->paramGetValue(param(effect, "mode"), &mode);
  OfxPropertySetHandle gainProps = nullptr;
  gParams->paramGetPropertySet(param(effect, "gain"), &gainProps);
  gProps->propSetInt(gainProps, kOfxParamPropEnabled, 0, mode == kModeCopy ? 1 : 0);
  return kOfxStatOK;
}

struct Picture {
  // Stays null unless an image was fetched; render uses that to decide what to release.
  OfxPropertySetHandle handle = nullptr;
  float* data = nullptr;
  OfxRectI bounds{0, 0, 0, 0};
  int rowBytes = 0;
};

// After true, the caller owes the host a release of the handle. In an OpenCL render the data
// pointer is a cl_mem and not an address to read from.
bool fetchImage(OfxImageEffectHandle effect, const char* clipName, OfxTime time, Picture* picture) {
  OfxImageClipHandle clip = nullptr;
  gEffects->clipGetHandle(effect, clipName, &clip, nullptr);
  if (gEffects->clipGetImage(clip, time, nullptr, &picture->handle) != kOfxStatOK) return false;
  gProps->propGetPointer(picture->handle, kOfxImagePropData, 0, reinterpret_cast<void**>(&picture->data));
  // Fills all four bounds through the address of x1, relying on x1, y1, x2 and y2 lying next to
  // each other in OfxRectI.
  gProps->propGetIntN(picture->handle, kOfxImagePropBounds, 4, &picture->bounds.x1);
  gProps->propGetInt(picture->handle, kOfxImagePropRowBytes, 0, &picture->rowBytes);
  return true;
}

struct CopyJob {
  OfxImageEffectHandle effect;
  Picture source;
  Picture output;
  OfxRectI window;
  float gain;
};

// Rows are stepped in bytes, since a padded row need not be a whole number of pixels; only then
// are four floats per pixel added. With bounds at the origin and 124 bytes per row, pixel (2, 3)
// is at 3 * 124 + 2 * 16 = 404 bytes. The signed arithmetic also allows negative row bytes.
float* pixel(const Picture& picture, int x, int y) {
  char* row = reinterpret_cast<char*>(picture.data) + (y - picture.bounds.y1) * picture.rowBytes;
  return reinterpret_cast<float*>(row) + (x - picture.bounds.x1) * 4;
}

// Each thread takes every count-th row from its own index: of ten rows, thread 1 of 4 handles 1, 5
// and 9. No two threads write the same row, so no lock is needed.
void copyRows(unsigned int index, unsigned int count, void* arg) {
  const CopyJob& job = *static_cast<const CopyJob*>(arg);
  for (int y = job.window.y1 + static_cast<int>(index); y < job.window.y2; y += static_cast<int>(count)) {
    // Goes on to the next row instead of leaving the loop, so abort is polled for each row even
    // after it was reported; the tests count on that.
    if (gEffects->abort(job.effect) != 0) continue;
    for (int x = job.window.x1; x < job.window.x2; ++x) {
      const float* in = pixel(job.source, x, y);
      float* out = pixel(job.output, x, y);
      for (int c = 0; c < 3; ++c) out[c] = in[c] * job.gain;
      out[3] = in[3];
    }
  }
}

void copyOnCpu(CopyJob& job) {
  unsigned int cpus = 1;
  gThreads->multiThreadNumCPUs(&cpus);
  // The host returns from this call only when all threads are done, so the job can live on the
  // stack of render.
  gThreads->multiThread(copyRows, cpus, &job);
}

void copyOnOpenCL(const CopyJob& job, void* queue) {
  // Covers the Source's full height, padding included: nine packed rows of 13 pixels are 208 * 9 =
  // 1872 bytes. The copy starts at offset 0 in both buffers, so their layouts must agree.
  size_t bytes = static_cast<size_t>(job.source.rowBytes) * (job.source.bounds.y2 - job.source.bounds.y1);
  clEnqueueCopyBuffer(static_cast<cl_command_queue>(queue), reinterpret_cast<cl_mem>(job.source.data),
                      reinterpret_cast<cl_mem>(job.output.data), 0, 0, bytes, 0, nullptr, nullptr);
}

// Scratch memory taken and given back the way an effect's working buffers are.
void useImageMemory(OfxImageEffectHandle effect) {
  // The data pointer counts only between lock and unlock, and unlocking comes before freeing. The
  // tests expect one allocation per render and nothing live or locked afterwards.
  OfxImageMemoryHandle memory = nullptr;
  void* data = nullptr;
  gEffects->imageMemoryAlloc(effect, 1024, &memory);
  gEffects->imageMemoryLock(memory, &data);
  std::memset(data, 0, 1024);
  gEffects->imageMemoryUnlock(memory);
  gEffects->imageMemoryFree(memory);
}

// The arguments are logged before any image is fetched, so the message appears even when a clip
// has no image. A failed fetch only skips the copy; the status is still OK.
OfxStatus render(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs) {
  CopyJob job{effect, {}, {}, {0, 0, 0, 0}, 1.0f};
  OfxTime time = 0.0;
  int openCL = 0, cuda = 0, mode = 0;
  void* queue = nullptr;
  gProps->propGetDouble(inArgs, kOfxPropTime, 0, &time);
  gProps->propGetIntN(inArgs, kOfxImageEffectPropRenderWindow, 4, &job.window.x1);
  gProps->propGetInt(inArgs, kOfxImageEffectPropOpenCLEnabled, 0, &openCL);
  gProps->propGetInt(inArgs, kOfxImageEffectPropCudaEnabled, 0, &cuda);
  gProps->propGetPointer(inArgs, kOfxImageEffectPropOpenCLCommandQueue, 0, &queue);
  gParams->paramGetValueAtTime(param(effect, "mode"), time, &mode);
  job.gain = static_cast<float>(gainAt(effect, time));
  log("render opencl=%d cuda=%d queue=%d", openCL, cuda, queue != nullptr ? 1 : 0);
  useImageMemory(effect);
  // The Output is fetched first, and if that fails the Source isn't asked for.
  bool images = fetchImage(effect, kOfxImageEffectOutputClipName, time, &job.output) &&
                fetchImage(effect, kOfxImageEffectSimpleSourceClipName, time, &job.source);
  if (images && mode == kModeCopy && openCL != 0) copyOnOpenCL(job, queue);
  // A CUDA request takes this path too, because only the OpenCL flag is tested.
  if (images && mode == kModeCopy && openCL == 0) copyOnCpu(job);
  // Releases whatever was fetched, including an Output whose Source was missing.
  for (OfxPropertySetHandle image : {job.source.handle, job.output.handle}) {
    if (image != nullptr) gEffects->clipReleaseImage(image);
  }
  return kOfxStatOK;
}

// Picks the handler by action name. Actions without a branch, such as creating or destroying an
// instance, get kOfxStatReplyDefault, which the tests expect from them.
OfxStatus mainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                    OfxPropertySetHandle outArgs) {
  auto effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
  if (std::strcmp(action, kOfxActionLoad) == 0) return load();
  if (std::strcmp(action, kOfxActionDescribe) == 0) return describe(effect);
  if (std::strcmp(action, kOfxImageEffectActionDescribeInContext) == 0) return describeInContext(effect);
  if (std::strcmp(action, kOfxImageEffectActionIsIdentity) == 0) return isIdentity(effect, inArgs, outArgs);
  if (std::strcmp(action, kOfxActionInstanceChanged) == 0) return instanceChanged(effect, inArgs);
  if (std::strcmp(action, kOfxImageEffectActionRender) == 0) return render(effect, inArgs);
  return kOfxStatReplyDefault;
}

void setHost(OfxHost* host) {
  gHost = host;
}

// The API name and version are what the host checks when it loads the binary, and the tests
// compare the identifier word for word.
OfxPlugin gPlugin = {kOfxImageEffectPluginApi, 1, "com.nolt.testhost.probe", 1, 0, setHost, mainEntry};

}  // namespace

OfxPlugin* exportedPlugin() {
  return &gPlugin;
}
