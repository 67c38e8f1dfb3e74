// The two OFX entry points and the action dispatcher. No exception ever crosses the C boundary.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "ofxGPURender.h"
#include "ofxsImageEffect.h"
#include "ofxsSuites.h"

namespace OFX {

namespace {

// Pairs the plug-in's factories with the C records the host sees; registry() fills both once.
// Nothing here deletes the factories, and they must stay alive because the records borrow their
// identifier strings.
struct Registry {
  PluginFactoryArray factories;
  std::vector<OfxPlugin> records;
};

// Built on first use, from whichever entry point the host calls first. The call_once makes
// concurrent first callers wait until both vectors are complete.
Registry& registry() {
  static Registry instance;
  static std::once_flag once;
  std::call_once(once, [] {
    Plugin::getPluginIDs(instance.factories);
    for (PluginFactory* factory : instance.factories) {
      // The record keeps the raw c_str() pointer, so the string behind getID() must stay alive and
      // unchanged for as long as the host may read the record.
      instance.records.push_back(OfxPlugin{kOfxImageEffectPluginApi, kOfxImageEffectPluginApiVersion,
                                           factory->getID().c_str(), factory->getMajorVersion(),
                                           factory->getMinorVersion(), &Private::setHost,
                                           factory->getMainEntry()});
    }
  });
  return instance;
}

// Matches on the UID, which PluginFactoryHelper builds from identifier and version, so two
// versions of one plug-in stay apart: "a.b" at 1.0 and at 2.0 gives "a.b.1.0" and "a.b.2.0".
PluginFactory* factoryByUid(const std::string& uid) {
  for (PluginFactory* factory : registry().factories)
    if (factory->getUID() == uid) return factory;
  return nullptr;
}

OfxImageEffectHandle effectHandle(const void* handle) {
  return static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
}

// Recovers the C++ object that createInstance stored under kOfxPropInstanceData in the handle's
// property set. A missing object throws kOfxStatErrBadHandle, so callers can use the result
// without a null test.
ImageEffect* instanceOf(const void* handle) {
  OfxPropertySetHandle propHandle = nullptr;
  if (suites().imageEffect->getPropertySet(effectHandle(handle), &propHandle) != kOfxStatOK)
    throwSuiteStatusException(kOfxStatErrBadHandle);
  auto* effect = static_cast<ImageEffect*>(PropertySet(propHandle).propGetPointer(kOfxPropInstanceData));
  if (!effect) throwSuiteStatusException(kOfxStatErrBadHandle);
  return effect;
}

// Any value but the three named fields, kOfxImageFieldNone included, becomes eFieldNone.
FieldEnum fieldOf(const PropertySet& args) {
  const std::string field = args.propGetString(kOfxImageEffectPropFieldToRender, 0, false);
  if (field == kOfxImageFieldBoth) return eFieldBoth;
  if (field == kOfxImageFieldLower) return eFieldLower;
  if (field == kOfxImageFieldUpper) return eFieldUpper;
  return eFieldNone;
}

OfxRectI rectOf(const PropertySet& args, const char* name) {
  OfxRectI rect{};
  // Fills x1, y1, x2, y2 by indexing on from x1, so it depends on OfxRectI keeping its four ints
  // adjacent and in the order of the property's elements.
  for (int i = 0; i < 4; ++i) (&rect.x1)[i] = args.propGetInt(name, i);
  return rect;
}

OfxPointD scaleOf(const PropertySet& args) {
  return {args.propGetDouble(kOfxImageEffectPropRenderScale, 0, false),
          args.propGetDouble(kOfxImageEffectPropRenderScale, 1, false)};
}

// Time and render window are read without the trailing false that the other reads pass to tolerate
// a property the host does not supply.
RenderArguments renderArguments(const PropertySet& in) {
  RenderArguments args;
  args.time = in.propGetDouble(kOfxPropTime);
  args.renderScale = scaleOf(in);
  args.renderWindow = rectOf(in, kOfxImageEffectPropRenderWindow);
  args.fieldToRender = fieldOf(in);
  args.sequentialRenderStatus = in.propGetInt(kOfxImageEffectPropSequentialRenderStatus, 0, false) != 0;
  args.interactiveRenderStatus = in.propGetInt(kOfxImageEffectPropInteractiveRenderStatus, 0, false) != 0;
  args.renderQualityDraft = in.propGetInt(kOfxImageEffectPropRenderQualityDraft, 0, false) != 0;
  // Hosts without GPU rendering do not know these properties: absent means disabled.
  args.isEnabledOpenCLRender = in.propGetInt(kOfxImageEffectPropOpenCLEnabled, 0, false) != 0;
  args.isEnabledCudaRender = in.propGetInt(kOfxImageEffectPropCudaEnabled, 0, false) != 0;
  args.isEnabledMetalRender = in.propGetInt(kOfxImageEffectPropMetalEnabled, 0, false) != 0;
  args.pOpenCLCmdQ = in.propGetPointer(kOfxImageEffectPropOpenCLCommandQueue, 0, false);
  args.pCudaStream = in.propGetPointer(kOfxImageEffectPropCudaStream, 0, false);
  return args;
}

IsIdentityArguments identityArguments(const PropertySet& in) {
  IsIdentityArguments args;
  args.time = in.propGetDouble(kOfxPropTime);
  args.renderWindow = rectOf(in, kOfxImageEffectPropRenderWindow);
  args.renderScale = scaleOf(in);
  args.fieldToRender = fieldOf(in);
  return args;
}

// User edit is the fallback: any reason other than a plug-in edit or a time change ends there.
InstanceChangeReason reasonOf(const std::string& reason) {
  if (reason == kOfxChangePluginEdited) return eChangePluginEdit;
  if (reason == kOfxChangeTime) return eChangeTime;
  return eChangeUserEdit;
}

// The descriptor lives only for this call. What the factory sets goes to the host's property sets,
// but the clip and parameter descriptor pointers it obtained die on return and must not be kept.
OfxStatus describeInContext(PluginFactory& factory, const void* handle, const PropertySet& in) {
  ImageEffectDescriptor desc(effectHandle(handle));
  factory.describeInContext(desc, mapContextStringToEnum(in.propGetString(kOfxImageEffectPropContext)));
  return kOfxStatOK;
}

OfxStatus createInstance(PluginFactory& factory, const void* handle) {
  OfxPropertySetHandle propHandle = nullptr;
  if (suites().imageEffect->getPropertySet(effectHandle(handle), &propHandle) != kOfxStatOK)
    return kOfxStatErrBadHandle;
  PropertySet props(propHandle);
  const ContextEnum context = mapContextStringToEnum(props.propGetString(kOfxImageEffectPropContext));
  // The unique_ptr owns the effect until the host's property set holds its address: if
  // propSetPointer throws, the effect is deleted, not leaked. After release(), destroyInstance is
  // responsible for the delete.
  std::unique_ptr<ImageEffect> effect(factory.createInstance(effectHandle(handle), context));
  props.propSetPointer(kOfxPropInstanceData, effect.get());
  effect.release();
  return kOfxStatOK;
}

OfxStatus destroyInstance(const void* handle) {
  ImageEffect* effect = instanceOf(handle);
  OfxPropertySetHandle propHandle = nullptr;
  suites().imageEffect->getPropertySet(effectHandle(handle), &propHandle);
  // Cleared before the delete, so that a later action on this handle finds null in instanceOf and
  // does not reach freed memory.
  PropertySet(propHandle).propSetPointer(kOfxPropInstanceData, nullptr, 0, false);
  delete effect;
  return kOfxStatOK;
}

OfxStatus isIdentity(const void* handle, const PropertySet& in, PropertySet& out) {
  Clip* identityClip = nullptr;
  double identityTime = 0.0;
  const IsIdentityArguments args = identityArguments(in);
  // Preset to the requested time, so an effect that only picks a clip passes the same frame
  // through: asked at time 12, it answers with that clip and 12.
  identityTime = args.time;
  // An identity reply needs both a true result and a clip; otherwise the host is told to go on
  // with its default, an ordinary render.
  if (!instanceOf(handle)->isIdentity(args, identityClip, identityTime) || !identityClip)
    return kOfxStatReplyDefault;
  out.propSetString(kOfxPropName, identityClip->name());
  out.propSetDouble(kOfxPropTime, identityTime);
  return kOfxStatOK;
}

OfxStatus instanceChanged(const void* handle, const PropertySet& in) {
  InstanceChangedArgs args;
  args.reason = reasonOf(in.propGetString(kOfxPropChangeReason));
  args.time = in.propGetDouble(kOfxPropTime);
  args.renderScale = scaleOf(in);
  const std::string type = in.propGetString(kOfxPropType);
  const std::string name = in.propGetString(kOfxPropName);
  ImageEffect* effect = instanceOf(handle);
  // A type other than parameter or clip calls no handler and still answers kOfxStatOK.
  if (type == kOfxTypeParameter)
    effect->changedParam(args, name);
  else if (type == kOfxTypeClip)
    effect->changedClip(args, name);
  return kOfxStatOK;
}

OfxStatus dispatch(PluginFactory& factory, const std::string& action, const void* handle,
                   OfxPropertySetHandle inArgs, OfxPropertySetHandle outArgs) {
  PropertySet in(inArgs);
  PropertySet out(outArgs);
  if (action == kOfxActionLoad) {
    // The log opens first so that the following steps can trace, and the suites are fetched before
    // factory.load(), which may already need them. Unload runs in the reverse order, so the
    // factory still has both while it cleans up.
    Log::open();
    Private::fetchSuites();
    factory.load();
    return kOfxStatOK;
  }
  if (action == kOfxActionUnload) {
    factory.unload();
    Private::releaseSuites();
    Log::close();
    return kOfxStatOK;
  }
  if (action == kOfxActionDescribe) {
    ImageEffectDescriptor desc(effectHandle(handle));
    factory.describe(desc);
    return kOfxStatOK;
  }
  if (action == kOfxImageEffectActionDescribeInContext) return describeInContext(factory, handle, in);
  if (action == kOfxActionCreateInstance) return createInstance(factory, handle);
  if (action == kOfxActionDestroyInstance) return destroyInstance(handle);
  if (action == kOfxImageEffectActionRender) {
    instanceOf(handle)->render(renderArguments(in));
    return kOfxStatOK;
  }
  if (action == kOfxImageEffectActionIsIdentity) return isIdentity(handle, in, out);
  if (action == kOfxActionInstanceChanged) return instanceChanged(handle, in);
  // Actions without a branch above are left to the host's default behaviour.
  return kOfxStatReplyDefault;
}

}  // namespace

namespace Private {

// A factory class's C entry point lands here with its UID. The catch clauses go from specific to
// general: the support exceptions and bad_alloc derive from std::exception, so an earlier handler
// for that would swallow their statuses.
OfxStatus mainEntryStr(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                       OfxPropertySetHandle outArgs, const std::string& uid) {
  try {
    PluginFactory* factory = factoryByUid(uid);
    if (!factory || !action) return kOfxStatErrUnknown;
    // Only load may run without a property suite, since it is the action that fetches the suites.
    // The null test on action has to come first because strcmp reads the string.
    if (std::strcmp(action, kOfxActionLoad) != 0 && !suites().property) return kOfxStatErrFatal;
    return dispatch(*factory, action, handle, inArgs, outArgs);
  } catch (const Exception::Suite& e) {
    return e.status();
  } catch (const Exception::HostInadequate&) {
    return kOfxStatErrMissingHostFeature;
  } catch (const Exception::PropertyUnknownToHost&) {
    return kOfxStatErrUnknown;
  } catch (const Exception::PropertyValueIllegalToHost&) {
    return kOfxStatErrValue;
  } catch (const std::bad_alloc&) {
    // ImageMemory turns the host's kOfxStatErrMemory into bad_alloc; here it becomes that status
    // again.
    return kOfxStatErrMemory;
  } catch (const std::exception& e) {
    Log::print("Caught std::exception: %s", e.what());
    return kOfxStatFailed;
  } catch (...) {
    return kOfxStatFailed;
  }
}

}  // namespace Private

}  // namespace OFX

extern "C" {

OfxExport int OfxGetNumberOfPlugins(void) {
  try {
    // May be the call that builds the registry; if that throws, the host is told there are no
    // plug-ins.
    return static_cast<int>(OFX::registry().records.size());
  } catch (...) {
    return 0;
  }
}

OfxExport OfxPlugin* OfxGetPlugin(int nth) {
  try {
    auto& records = OFX::registry().records;
    if (nth < 0 || static_cast<size_t>(nth) >= records.size()) return nullptr;
    // The address points into a vector that stays unchanged once registry() has filled it, so it
    // remains valid between calls. With 2 records, nth 0 and 1 are accepted and 2 gives nullptr.
    return &records[static_cast<size_t>(nth)];
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
