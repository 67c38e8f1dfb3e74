/*
 * Registers the effect with the host, describes its abilities and controls, and creates a
 * RenderFilm for each instance. The host gets the factory from getPluginIDs, then calls describe,
 * describeInContext and createInstance in that order. The parameter names defined here are the
 * strings the RenderFilm constructor fetches by, and the order of the choice options fixes the
 * integers a render reads, so either must change together with its readers. Renders pass their
 * intensities back through legalIntensity.
 */
#include "NOLTfpeFactory.h"

#include <algorithm>
#include <cmath>

#include "RenderFilm.h"
#include "Version.h"
#include "ofxGPURender.h"

// Hybrid-graphics NVIDIA drivers look for this export and then run our CUDA work on the
// discrete device.
extern "C" {
// C linkage and default visibility keep the symbol exported under its plain name, even if the
// library is built with hidden symbols.
__attribute__((visibility("default"))) int NvOptimusEnablementCuda = 1;
}

namespace {

const std::string negStockLabel500T = "500T";
const std::string negStockLabel200T = "200T";
const std::string negStockLabel50D = "50D";

// Hosts match saved projects to the effect by this identifier, so changing it cuts existing
// projects off from it.
constexpr const char* kPluginIdentifier = "com.NOLTOpenFX.NOLTFilmova";

// Hosts without GPU rendering do not know these properties; the description goes on without.
void declareGpuSupport(OFX::ImageEffectDescriptor& desc, const char* property, const char* value,
                       const char* missingLine) {
  try {
    // Only the unknown-property exception is absorbed; any other failure still leaves describe.
    desc.getPropertySet().propSetString(property, value);
  } catch (const OFX::Exception::PropertyUnknownToHost&) {
    OFX::Log::print("%s", missingLine);
  }
}

// An option's position is the value a render reads: of three options the first gives 0 and the
// last 2. Append new ones at the end, or saved projects will select a different entry.
OFX::ChoiceParamDescriptor* defineChoice(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                         const std::string& label, const std::string& hint,
                                         std::initializer_list<std::string> options) {
  OFX::ChoiceParamDescriptor* param = desc.defineChoiceParam(name);
  param->setLabel(label);
  param->setHint(hint);
  for (const std::string& option : options) param->appendOption(option);
  // Set after the options are appended, so that index 0 already names one.
  param->setDefault(0);
  return param;
}

}  // namespace

OFX::DoubleParamDescriptor* defineIntensityParam(OFX::ImageEffectDescriptor& desc, const std::string& name,
                                                 const std::string& label, const std::string& hint) {
  OFX::DoubleParamDescriptor* param = desc.defineDoubleParam(name);
  param->setLabels(label, label, label);
  param->setScriptName(name);
  param->setHint(hint);
  param->setDefault(1.0);
  param->setRange(kIntensityMin, kIntensityMax);
  param->setIncrement(0.1);
  param->setDisplayRange(kIntensityMin, kIntensityMax);
  param->setDoubleType(OFX::eDoubleTypeScale);
  return param;
}

double legalIntensity(double value) {
  // Tested first because std::clamp compares with less-than, which is false for NaN, and would
  // return the NaN unchanged. Ordinary values clamp: 1.7 becomes 1.0 and -0.2 becomes 0.0.
  if (std::isnan(value)) return 0.0;
  return std::clamp(value, kIntensityMin, kIntensityMax);
}

void NOLTfpeFactory::describe(OFX::ImageEffectDescriptor& desc) {
  desc.setLabels("NOLT Emulsia", "NOLT Emulsia", "NOLT Emulsia");
  desc.setPluginGrouping("NOLT Effects");
  desc.setPluginDescription("Apply NOLT Print Film Emulation");
  desc.setVersion(kPluginVersionMajor, kPluginVersionMinor, kPluginVersionMicro, 0, kPluginVersionLabel);
  desc.addSupportedContext(OFX::eContextFilter);
  desc.addSupportedContext(OFX::eContextGeneral);
  desc.addSupportedBitDepth(OFX::eBitDepthFloat);
  desc.setSingleInstance(false);
  desc.setHostFrameThreading(false);
  desc.setSupportsMultiResolution(false);
  // The stages work on full frames from (0, 0), and requireFullFrames refuses images with other
  // bounds, so the host must not send tiles.
  desc.setSupportsTiles(false);
  desc.setTemporalClipAccess(false);
  desc.setRenderTwiceAlways(false);
  desc.setSupportsMultipleClipPARs(false);
  declareGpuSupport(desc, kOfxImageEffectPropOpenCLRenderSupported, "true",
                    "Host does not have kOfxImageEffectPropOpenCLRenderSupported property");
  // This property concerns OpenCL images; the one above covers buffers, the form this effect
  // takes.
  declareGpuSupport(desc, kOfxImageEffectPropOpenCLSupported, "false",
                    "Host does not have kOfxImageEffectPropOpenCLSupported property");
  declareGpuSupport(desc, kOfxImageEffectPropCudaRenderSupported, "true",
                    "Host does not have kOfxImageEffectPropCudaRenderSupported property");
  // The host's stream then arrives in pCudaStream, on which the render creates its CUDA planes.
  declareGpuSupport(desc, kOfxImageEffectPropCudaStreamSupported, "true",
                    "Host does not have kOfxImageEffectPropCudaStreamSupported property");
}

void NOLTfpeFactory::describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum /*context*/) {
  OFX::ClipDescriptor* source = desc.defineClip(kOfxImageEffectSimpleSourceClipName);
  source->addSupportedComponent(OFX::ePixelComponentRGBA);
  source->setTemporalClipAccess(false);
  source->setSupportsTiles(false);
  source->setIsMask(false);

  OFX::ClipDescriptor* output = desc.defineClip(kOfxImageEffectOutputClipName);
  output->addSupportedComponent(OFX::ePixelComponentRGBA);
  output->addSupportedComponent(OFX::ePixelComponentAlpha);
  output->setSupportsTiles(false);

  OFX::PageParamDescriptor* page = desc.definePageParam("Controls");

  page->addChild(*defineChoice(desc, "negStock", "Grain (Negative Stock)", "Pick a Negative Stock",
                               {negStockLabel500T, negStockLabel200T, negStockLabel50D}));

  OFX::DoubleParamDescriptor* detail =
      defineIntensityParam(desc, "detail", "Detail", "Scales the detail strength");
  detail->setIsSecret(true);  // the render reads no detail amount; hosts hide the control
  page->addChild(*detail);
  page->addChild(*defineIntensityParam(desc, "grain", "Grain Intensity", "Scales the grain intensity"));
  page->addChild(
      *defineIntensityParam(desc, "halation", "Halation Intensity", "Scales the halation intensity"));

  // The index, 0 to 4 in this order, goes unchanged to assembleFilmLookConfig, which throws for a
  // print stock it does not support.
  page->addChild(*defineChoice(desc, "printStock", "Color (Print+Process)", "Pick a Print Stock",
                               {"Premiere", "Classic", "Live", "Reversal", "BleachBypass"}));
  page->addChild(*defineIntensityParam(desc, "color", "Color Intensity", "Blends the color strength"));

  OFX::DoubleParamDescriptor* weave =
      defineIntensityParam(desc, "weave", "Gate Weave", "Scales the film weave intensity");
  // Overrides the shared default of 1, so a new instance has no weave and convertToInterleaved
  // skips the interpolation stage.
  weave->setDefault(0.0);
  weave->setRange(kIntensityMin, kIntensityMax);
  weave->setDisplayRange(kIntensityMin, kIntensityMax);
  page->addChild(*weave);

  // The index reaches ioSpaceTablesOf unchanged, so this order must agree with the kIoSpace
  // constants.
  page->addChild(*defineChoice(desc, "colorSpaceTransform", "I/O Space",
                               "Select the transfer curve of your timeline",
                               {"Kessa4/Tamra4", "Linear/Tamra4", "Kessa3/Tamra3", "Linear/Tamra3"}));
}

OFX::ImageEffect* NOLTfpeFactory::createInstance(OfxImageEffectHandle handle, OFX::ContextEnum /*context*/) {
  // Ownership passes to the support library, which deletes the instance when the host destroys it.
  return new RenderFilm(handle);
}

namespace OFX {
namespace Plugin {
void getPluginIDs(PluginFactoryArray& ids) {
  // Static because the list keeps its address after this function returns.
  static NOLTfpeFactory factory(kPluginIdentifier, kPluginVersionMajor, kPluginVersionMinor);
  ids.push_back(&factory);
}
}  // namespace Plugin
}  // namespace OFX
