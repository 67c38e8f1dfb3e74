/*
 * Fills the property sets of the host, effect, clips and parameters, one function per kind of
 * object. Values known to the caller, such as a name, type, context or bundle path, are passed in;
 * the rest are fixed starting values. Lists that belong to the plug-in start empty. The small
 * helpers hold groups shared by several objects or tied to one parameter type.
 */
#include "StandardProperties.h"

#include <cfloat>
#include <climits>

#include "ofxGPURender.h"
#include "ofxImageEffect.h"

namespace testhost {
namespace {

// One text serves all three label lengths, so a plug-in that sets none of them still shows
// something consistent.
void addLabels(PropertySet& props, const std::string& label) {
  props.setString(kOfxPropLabel, label);
  props.setString(kOfxPropShortLabel, label);
  props.setString(kOfxPropLongLabel, label);
}

// The range is unbounded in effect. The lower end is -DBL_MAX because DBL_MIN is the smallest
// positive normal double, not the most negative one.
void addDoubleRange(PropertySet& props) {
  props.setDouble(kOfxParamPropDefault, 0.0);
  props.setDouble(kOfxParamPropMin, -DBL_MAX);
  props.setDouble(kOfxParamPropMax, DBL_MAX);
  props.setDouble(kOfxParamPropDisplayMin, -DBL_MAX);
  props.setDouble(kOfxParamPropDisplayMax, DBL_MAX);
  props.setDouble(kOfxParamPropIncrement, 1.0);
  props.setInt(kOfxParamPropDigits, 2);
  props.setString(kOfxParamPropDoubleType, kOfxParamDoubleTypePlain);
}

// Hard and display limits both span the whole int range, so nothing is clipped until the plug-in
// narrows them.
void addIntRange(PropertySet& props) {
  props.setInt(kOfxParamPropDefault, 0);
  props.setInt(kOfxParamPropMin, INT_MIN);
  props.setInt(kOfxParamPropMax, INT_MAX);
  props.setInt(kOfxParamPropDisplayMin, INT_MIN);
  props.setInt(kOfxParamPropDisplayMax, INT_MAX);
}

// Groups, pages and push buttons hold no value that could change over time; addParamProperties
// uses this to leave out the animation property for them.
bool isValued(const std::string& type) {
  return type != kOfxParamTypeGroup && type != kOfxParamTypePage && type != kOfxParamTypePushButton;
}

}  // namespace

// What the plug-in can learn about this host when it decides how to describe itself. A capability
// announced here is a promise that the rest of the host has to keep.
void addHostProperties(PropertySet& props) {
  props.setString(kOfxPropType, kOfxTypeImageEffectHost);
  props.setString(kOfxPropName, "com.nolt.testhost");
  props.setString(kOfxPropLabel, "NOLT Test Host");
  // Major and minor number of the OFX API, 1.4; the property after it is the host's own version,
  // in three parts.
  props.setInts(kOfxPropAPIVersion, {1, 4});
  props.setInts(kOfxPropVersion, {1, 0, 0});
  props.setString(kOfxPropVersionLabel, "1.0.0");
  // Zero means no for this run of flags: the plug-in should expect full frames, no overlays, and
  // clips that share one depth and one pixel aspect ratio.
  props.setInt(kOfxImageEffectHostPropIsBackground, 0);
  props.setInt(kOfxImageEffectPropSupportsOverlays, 0);
  props.setInt(kOfxImageEffectPropSupportsMultiResolution, 0);
  props.setInt(kOfxImageEffectPropSupportsTiles, 0);
  props.setInt(kOfxImageEffectPropTemporalClipAccess, 0);
  props.setInt(kOfxImageEffectPropSupportsMultipleClipDepths, 0);
  props.setInt(kOfxImageEffectPropSupportsMultipleClipPARs, 0);
  props.setStrings(kOfxImageEffectPropSupportedContexts,
                   {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral});
  // Float is the sole depth on offer, which matches the depth addClipInstanceProperties gives to
  // clips.
  props.setStrings(kOfxImageEffectPropSupportedPixelDepths, {kOfxBitDepthFloat});
  props.setStrings(kOfxImageEffectPropSupportedComponents, {kOfxImageComponentRGBA, kOfxImageComponentAlpha});
  // The GPU properties are strings in the OFX API, "true" or "false", unlike the integer flags
  // above.
  props.setString(kOfxImageEffectPropOpenCLRenderSupported, "true");
  props.setString(kOfxImageEffectPropOpenCLSupported, "false");
  props.setString(kOfxImageEffectPropCudaRenderSupported, "true");
  props.setString(kOfxImageEffectPropCudaStreamSupported, "true");
  props.setString(kOfxImageEffectPropMetalRenderSupported, "false");
}

// Starting state of an effect before its describe action, which overwrites what it wants to
// change.
void addEffectDescriptorProperties(PropertySet& props, const std::string& bundlePath) {
  props.setString(kOfxPropType, kOfxTypeImageEffect);
  addLabels(props, "");
  // An empty list defines the property with no values, leaving the number of version parts to the
  // plug-in.
  props.setInts(kOfxPropVersion, {});
  props.setString(kOfxPropVersionLabel, "");
  props.setString(kOfxPropPluginDescription, "");
  props.setString(kOfxPluginPropFilePath, bundlePath);
  props.setString(kOfxImageEffectPluginPropGrouping, "");
  props.setStrings(kOfxImageEffectPropSupportedContexts, {});
  props.setStrings(kOfxImageEffectPropSupportedPixelDepths, {});
  props.setInt(kOfxImageEffectPluginPropSingleInstance, 0);
  // Instance safe means that separate instances may render at the same time, but one instance has
  // one render at a time.
  props.setString(kOfxImageEffectPluginRenderThreadSafety, kOfxImageEffectRenderInstanceSafe);
  props.setInt(kOfxImageEffectPluginPropHostFrameThreading, 1);
  props.setInt(kOfxImageEffectPropSupportsMultiResolution, 1);
  props.setInt(kOfxImageEffectPropSupportsTiles, 1);
  props.setInt(kOfxImageEffectPropTemporalClipAccess, 0);
  props.setInt(kOfxImageEffectPluginPropFieldRenderTwiceAlways, 1);
  props.setInt(kOfxImageEffectPropSupportsMultipleClipDepths, 0);
  props.setInt(kOfxImageEffectPropSupportsMultipleClipPARs, 0);
  // GPU support is opt-in: an effect that never mentions a backend counts as not supporting it.
  for (const char* name : {kOfxImageEffectPropOpenCLRenderSupported, kOfxImageEffectPropOpenCLSupported,
                           kOfxImageEffectPropCudaRenderSupported, kOfxImageEffectPropCudaStreamSupported,
                           kOfxImageEffectPropMetalRenderSupported}) {
    props.setString(name, "false");
  }
}

// The context is recorded per instance, since one effect can be described in several.
void addInstanceProperties(PropertySet& props, const std::string& context) {
  props.setString(kOfxPropType, kOfxTypeImageEffectInstance);
  props.setString(kOfxImageEffectPropContext, context);
  // The slot for the plug-in's own data pointer; it stays null until the plug-in stores something
  // there.
  props.setPointer(kOfxPropInstanceData, nullptr);
  props.setInt(kOfxPropIsInteractive, 0);
}

void addClipDescriptorProperties(PropertySet& props, const std::string& name) {
  props.setString(kOfxPropType, kOfxTypeClip);
  props.setString(kOfxPropName, name);
  addLabels(props, name);
  // The plug-in must list the components it accepts; nothing is assumed for it.
  props.setStrings(kOfxImageEffectPropSupportedComponents, {});
  props.setInt(kOfxImageEffectPropTemporalClipAccess, 0);
  // Zero makes the clip required unless the plug-in declares it optional.
  props.setInt(kOfxImageClipPropOptional, 0);
  props.setInt(kOfxImageClipPropIsMask, 0);
  props.setInt(kOfxImageEffectPropSupportsTiles, 1);
}

// Every clip instance starts as connected, premultiplied float RGBA with square pixels.
void addClipInstanceProperties(PropertySet& props) {
  props.setInt(kOfxImageClipPropConnected, 1);
  props.setString(kOfxImageEffectPropPixelDepth, kOfxBitDepthFloat);
  props.setString(kOfxImageEffectPropComponents, kOfxImageComponentRGBA);
  // The unmapped values equal the mapped ones above, which tells the plug-in that no depth or
  // component conversion took place.
  props.setString(kOfxImageClipPropUnmappedPixelDepth, kOfxBitDepthFloat);
  props.setString(kOfxImageClipPropUnmappedComponents, kOfxImageComponentRGBA);
  props.setString(kOfxImageEffectPropPreMultiplication, kOfxImagePreMultiplied);
  props.setDouble(kOfxImagePropPixelAspectRatio, 1.0);
}

// Common properties come first, then those that depend on the type. A type matched by none of the
// tests at the end, such as a string, gets no default or range here.
void addParamProperties(PropertySet& props, const std::string& type, const std::string& name) {
  props.setString(kOfxPropType, kOfxTypeParameter);
  props.setString(kOfxPropName, name);
  props.setString(kOfxParamPropType, type);
  addLabels(props, name);
  // The script name starts equal to the parameter's name.
  props.setString(kOfxParamPropScriptName, name);
  props.setString(kOfxParamPropHint, "");
  props.setString(kOfxParamPropParent, "");
  props.setInt(kOfxParamPropSecret, 0);
  props.setInt(kOfxParamPropEnabled, 1);
  props.setPointer(kOfxParamPropDataPtr, nullptr);
  if (isValued(type)) props.setInt(kOfxParamPropAnimates, 1);
  if (type == kOfxParamTypeDouble) addDoubleRange(props);
  if (type == kOfxParamTypeInteger) addIntRange(props);
  // A choice's default is an index into its options and a boolean's is 0 or 1, so both are ints.
  if (type == kOfxParamTypeChoice || type == kOfxParamTypeBoolean) props.setInt(kOfxParamPropDefault, 0);
  if (type == kOfxParamTypeChoice) props.setStrings(kOfxParamPropChoiceOption, {});
  if (type == kOfxParamTypePage) props.setStrings(kOfxParamPropPageChild, {});
}

}  // namespace testhost
