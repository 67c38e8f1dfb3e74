/*
 * Implements the OpenFX image effect suite as a table of C functions. Effect and clip handles are
 * first turned back into host objects, and a null result ends the call. Calls about frames then go
 * on to the services of the clip's or effect's node, while image release and image memory go
 * straight to the active host, whose tracker and registry all its effects share.
 */
#include "HostInternals.h"
#include "Suites.h"
#include "testhost/EffectNode.h"

namespace testhost {
namespace {

OfxStatus getPropertySet(OfxImageEffectHandle effect, OfxPropertySetHandle* props) {
  EffectNode* node = EffectNode::fromHandle(effect);
  if (node == nullptr || props == nullptr) return kOfxStatErrBadHandle;
  *props = node->props().handle();
  return kOfxStatOK;
}

OfxStatus getParamSet(OfxImageEffectHandle effect, OfxParamSetHandle* paramSet) {
  EffectNode* node = EffectNode::fromHandle(effect);
  if (node == nullptr || paramSet == nullptr) return kOfxStatErrBadHandle;
  *paramSet = node->params().handle();
  return kOfxStatOK;
}

OfxStatus clipDefine(OfxImageEffectHandle effect, const char* name, OfxPropertySetHandle* props) {
  EffectNode* node = EffectNode::fromHandle(effect);
  if (node == nullptr || name == nullptr) return kOfxStatErrBadHandle;
  // The clip is defined whether or not the caller asks for its properties, so a null props is no
  // error here.
  Clip& clip = node->defineClip(name);
  if (props != nullptr) *props = clip.props().handle();
  return kOfxStatOK;
}

OfxStatus clipGetHandle(OfxImageEffectHandle effect, const char* name, OfxImageClipHandle* handle,
                        OfxPropertySetHandle* props) {
  EffectNode* node = EffectNode::fromHandle(effect);
  if (node == nullptr || name == nullptr) return kOfxStatErrBadHandle;
  Clip* clip = node->findClip(name);
  // The effect is valid but has no such clip, hence a status other than the bad handle one. Both
  // outputs below are optional.
  if (clip == nullptr) return kOfxStatErrUnknown;
  if (handle != nullptr) *handle = clip->handle();
  if (props != nullptr) *props = clip->props().handle();
  return kOfxStatOK;
}

OfxStatus clipGetPropertySet(OfxImageClipHandle handle, OfxPropertySetHandle* props) {
  Clip* clip = Clip::fromHandle(handle);
  if (clip == nullptr || props == nullptr) return kOfxStatErrBadHandle;
  *props = clip->props().handle();
  return kOfxStatOK;
}

// Images exist only for the clips of an instance.
InstanceServices* instanceOf(OfxImageClipHandle handle, Clip** clip) {
  *clip = Clip::fromHandle(handle);
  // The clip comes back separately so that callers can tell a bad handle (null clip) from a clip
  // whose node has no services (clip set, null result).
  return *clip != nullptr ? (*clip)->owner().services() : nullptr;
}

OfxStatus clipGetImage(OfxImageClipHandle handle, OfxTime time, const OfxRectD*,
                       OfxPropertySetHandle* image) {
  Clip* clip;
  InstanceServices* instance = instanceOf(handle, &clip);
  // A bad handle also yields a null instance, so this test has to come first or it would be
  // reported as kOfxStatFailed.
  if (clip == nullptr || image == nullptr) return kOfxStatErrBadHandle;
  return instance != nullptr ? instance->getImage(*clip, time, image) : kOfxStatFailed;
}

OfxStatus clipReleaseImage(OfxPropertySetHandle image) {
  return Host::active().internals().images.release(image);
}

OfxStatus clipGetRegionOfDefinition(OfxImageClipHandle handle, OfxTime, OfxRectD* bounds) {
  Clip* clip;
  InstanceServices* instance = instanceOf(handle, &clip);
  if (clip == nullptr || bounds == nullptr) return kOfxStatErrBadHandle;
  return instance != nullptr ? instance->regionOfDefinition(*clip, bounds) : kOfxStatFailed;
}

int abort(OfxImageEffectHandle effect) {
  EffectNode* node = EffectNode::fromHandle(effect);
  // A bad handle or a node without services answers 0, which tells the plug-in to carry on.
  return node != nullptr && node->services() != nullptr ? node->services()->pollAbort() : 0;
}

MemoryTracker& memory() {
  return Host::active().internals().memory;
}

// The effect handle is ignored: blocks are counted for the host as a whole, not for each effect.
OfxStatus imageMemoryAlloc(OfxImageEffectHandle, size_t bytes, OfxImageMemoryHandle* handle) {
  return memory().allocImage(bytes, handle);
}
OfxStatus imageMemoryFree(OfxImageMemoryHandle handle) {
  return memory().freeImage(handle);
}
OfxStatus imageMemoryLock(OfxImageMemoryHandle handle, void** data) {
  return memory().lockImage(handle, data);
}
OfxStatus imageMemoryUnlock(OfxImageMemoryHandle handle) {
  return memory().unlockImage(handle);
}

// Entries are matched to the suite's members by position. Some share a signature, such as
// imageMemoryFree and imageMemoryUnlock, so swapping them would still compile.
const OfxImageEffectSuiteV1 kSuite = {
    getPropertySet,
    getParamSet,
    clipDefine,
    clipGetHandle,
    clipGetPropertySet,
    clipGetImage,
    clipReleaseImage,
    clipGetRegionOfDefinition,
    abort,
    imageMemoryAlloc,
    imageMemoryFree,
    imageMemoryLock,
    imageMemoryUnlock,
};

}  // namespace

const OfxImageEffectSuiteV1& imageEffectSuite() {
  return kSuite;
}

}  // namespace testhost
