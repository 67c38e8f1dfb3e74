/*
 * Checks what the loaded plug-in tells a host about itself: its identity, the properties on its
 * effect descriptor, and the clips and parameters it defines for the filter and general contexts.
 * Expected values are tables of property names and typed lists, which one helper compares with the
 * property sets held by the test host. Two builders produce the tables for the parameter kinds
 * that repeat, sliders and choices. A context has to be described before its clips and parameters
 * are read. The last test repeats the description on a host that lacks two GPU properties.
 */
#include <variant>
#include <vector>

#include "EffectFixture.h"
#include "ofxGPURender.h"

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;
using Doubles = std::vector<double>;
using Expected = std::variant<Strings, Ints, Doubles>;

// The type held in the value decides which getter the property is read with, so a number written
// as Ints is not compared with a property's doubles. The lists are whole values: Ints{0} is one
// element equal to zero, not an empty list.
struct PropertyCase {
  const char* name;
  Expected value;
};

// Compares complete lists, so a missing element, an extra one or a different order fails.
// Properties that are not in the table are not looked at.
void expectProperties(const testhost::PropertySet& props, const std::vector<PropertyCase>& cases) {
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fatal assertion leaves this helper only: the remaining cases of the table are skipped,
    // while the calling test goes on with its next statement.
    ASSERT_TRUE(props.has(c.name));
    if (auto* s = std::get_if<Strings>(&c.value)) {
      EXPECT_EQ(props.strings(c.name), *s);
    } else if (auto* i = std::get_if<Ints>(&c.value)) {
      EXPECT_EQ(props.ints(c.name), *i);
    } else {
      // Doubles is the one alternative left here, so std::get cannot throw. The comparison is
      // exact, without a tolerance.
      EXPECT_EQ(props.doubles(c.name), std::get<Doubles>(c.value));
    }
  }
}

// The two strings are C strings, hence EXPECT_STREQ, which compares characters where EXPECT_EQ
// would compare addresses. The version numbers are unsigned, hence 1u and 0u.
TEST(EffectDescription, OneEffectWithItsIdentity) {
  EffectFixture fixture;
  const OfxPlugin& plugin = fixture.effect().plugin();
  EXPECT_STREQ(plugin.pluginApi, "OfxImageEffectPluginAPI");
  EXPECT_EQ(plugin.apiVersion, 1);
  EXPECT_STREQ(plugin.pluginIdentifier, "com.NOLTOpenFX.NOLTFilmova");
  EXPECT_EQ(plugin.pluginVersionMajor, 1u);
  EXPECT_EQ(plugin.pluginVersionMinor, 0u);
}

TEST(EffectDescription, DescriptorProperties) {
  EffectFixture fixture;
  // The version appears twice, as the integers 1, 0, 2 and as the label 1.0.2, and its first two
  // numbers are also the major and minor version checked above. A version change has to touch all
  // of these together.
  expectProperties(fixture.effect().descriptor().props(),
                   {{kOfxPropLabel, Strings{"NOLT Emulsia"}},
                    {kOfxPropShortLabel, Strings{"NOLT Emulsia"}},
                    {kOfxPropLongLabel, Strings{"NOLT Emulsia"}},
                    {kOfxImageEffectPluginPropGrouping, Strings{"NOLT Effects"}},
                    {kOfxPropPluginDescription, Strings{"Apply NOLT Print Film Emulation"}},
                    {kOfxPropVersion, Ints{1, 0, 2}},
                    {kOfxPropVersionLabel, Strings{"1.0.2"}},
                    {kOfxImageEffectPropSupportedContexts,
                     Strings{kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}},
                    {kOfxImageEffectPropSupportedPixelDepths, Strings{kOfxBitDepthFloat}},
                    {kOfxImageEffectPluginPropSingleInstance, Ints{0}},
                    {kOfxImageEffectPluginPropHostFrameThreading, Ints{0}},
                    {kOfxImageEffectPropSupportsMultiResolution, Ints{0}},
                    {kOfxImageEffectPropSupportsTiles, Ints{0}},
                    {kOfxImageEffectPropTemporalClipAccess, Ints{0}},
                    {kOfxImageEffectPluginPropFieldRenderTwiceAlways, Ints{0}},
                    {kOfxImageEffectPropSupportsMultipleClipPARs, Ints{0}},
                    {kOfxImageEffectPropOpenCLRenderSupported, Strings{"true"}},
                    {kOfxImageEffectPropOpenCLSupported, Strings{"false"}},
                    {kOfxImageEffectPropCudaRenderSupported, Strings{"true"}},
                    {kOfxImageEffectPropCudaStreamSupported, Strings{"true"}}});
}

// Table for a slider from 0 to 1 in steps of 0.1, with the display range equal to the permitted
// range. The label is expected in all three label properties, and the script name equals the
// parameter's name. Only the default varies apart from the texts: 1.0 for detail, grain, halation
// and color, 0.0 for weave.
const std::vector<PropertyCase> intensity(const char* name, const char* label, const char* hint, double def) {
  return {
      {kOfxPropLabel, Strings{label}},         {kOfxPropShortLabel, Strings{label}},
      {kOfxPropLongLabel, Strings{label}},     {kOfxParamPropScriptName, Strings{name}},
      {kOfxParamPropHint, Strings{hint}},      {kOfxParamPropDefault, Doubles{def}},
      {kOfxParamPropMin, Doubles{0.0}},        {kOfxParamPropMax, Doubles{1.0}},
      {kOfxParamPropDisplayMin, Doubles{0.0}}, {kOfxParamPropDisplayMax, Doubles{1.0}},
      {kOfxParamPropIncrement, Doubles{0.1}},  {kOfxParamPropDoubleType, Strings{kOfxParamDoubleTypeScale}}};
}

// Table for a drop-down whose default is its first option, index 0. The options are compared in
// order, because a choice's value is an index: swapping two of them would change what a stored
// value selects.
const std::vector<PropertyCase> choice(const char* label, const char* hint, Strings options) {
  return {{kOfxPropLabel, Strings{label}},
          {kOfxParamPropHint, Strings{hint}},
          {kOfxParamPropChoiceOption, options},
          {kOfxParamPropDefault, Ints{0}}};
}

TEST(EffectDescription, ClipsAndParametersInBothContexts) {
  EffectFixture fixture;
  // Both contexts must give the same clips and parameters, so one body serves both, and the trace
  // adds the context to a failure message.
  for (const char* context : {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}) {
    SCOPED_TRACE(context);
    // Fatal, because the descriptor read next is the one this call fills in.
    ASSERT_EQ(fixture.effect().describeInContext(context), kOfxStatOK);
    const testhost::EffectNode& node = fixture.effect().contextDescriptor(context);
    expectProperties(node.clipProps("Source"),
                     {{kOfxImageEffectPropSupportedComponents, Strings{kOfxImageComponentRGBA}},
                      {kOfxImageEffectPropTemporalClipAccess, Ints{0}},
                      {kOfxImageEffectPropSupportsTiles, Ints{0}},
                      {kOfxImageClipPropIsMask, Ints{0}}});
    // Unlike Source, Output also offers alpha, listed after RGBA.
    expectProperties(node.clipProps("Output"), {{kOfxImageEffectPropSupportedComponents,
                                                 Strings{kOfxImageComponentRGBA, kOfxImageComponentAlpha}},
                                                {kOfxImageEffectPropSupportsTiles, Ints{0}}});
    // The order of the names is the order of the controls on the page. The parentheses around the
    // list are needed: the preprocessor would otherwise split the macro's arguments at the commas
    // inside the braces.
    EXPECT_EQ(node.pageChildren("Controls"), (Strings{"negStock", "detail", "grain", "halation", "printStock",
                                                      "color", "weave", "colorSpaceTransform"}));
    expectProperties(node.paramProps("negStock"),
                     choice("Grain (Negative Stock)", "Pick a Negative Stock", {"500T", "200T", "50D"}));
    expectProperties(node.paramProps("detail"),
                     intensity("detail", "Detail", "Scales the detail strength", 1.0));
    // A second table for the same parameter: detail has the properties of the other sliders, but
    // is marked secret, so a host does not show it.
    expectProperties(node.paramProps("detail"), {{kOfxParamPropSecret, Ints{1}}});
    expectProperties(node.paramProps("grain"),
                     intensity("grain", "Grain Intensity", "Scales the grain intensity", 1.0));
    expectProperties(node.paramProps("halation"),
                     intensity("halation", "Halation Intensity", "Scales the halation intensity", 1.0));
    expectProperties(node.paramProps("printStock"),
                     choice("Color (Print+Process)", "Pick a Print Stock",
                            {"Premiere", "Classic", "Live", "Reversal", "BleachBypass"}));
    expectProperties(node.paramProps("color"),
                     intensity("color", "Color Intensity", "Blends the color strength", 1.0));
    // The one slider that starts at zero: weave does nothing until the user raises it.
    expectProperties(node.paramProps("weave"),
                     intensity("weave", "Gate Weave", "Scales the film weave intensity", 0.0));
    expectProperties(node.paramProps("colorSpaceTransform"),
                     choice("I/O Space", "Select the transfer curve of your timeline",
                            {"Kessa4/Tamra4", "Linear/Tamra4", "Kessa3/Tamra3", "Linear/Tamra3"}));
    // Choices carry no labels, script names or ordering of their own.
    for (const char* name : {kOfxPropShortLabel, kOfxParamPropScriptName, kOfxParamPropChoiceOrder})
      EXPECT_FALSE(node.paramProps("printStock").has(name) &&
                   node.paramProps("printStock").writtenByPlugin(name))
          << name;
  }
}

// Stands for a host that does not know two of the GPU properties. The plug-in must leave them out
// and still finish describing itself, in the descriptor and in a context.
TEST(EffectDescription, HostWithoutGpuPropertiesStillGetsTheWholeDescription) {
  testhost::HostOptions options;
  options.missingProperties = {kOfxImageEffectPropCudaStreamSupported, kOfxImageEffectPropOpenCLSupported};
  EffectFixture fixture(options);
  const testhost::PropertySet& props = fixture.effect().descriptor().props();
  // The write is asked about only if the property exists at all, since && stops at the first false
  // operand.
  EXPECT_FALSE(props.has(kOfxImageEffectPropCudaStreamSupported) &&
               props.writtenByPlugin(kOfxImageEffectPropCudaStreamSupported));
  // A GPU property the host does know must still be set, so one unknown name may not end the GPU
  // part of the description.
  EXPECT_EQ(props.getString(kOfxImageEffectPropCudaRenderSupported), "true");
  EXPECT_EQ(fixture.effect().describeInContext(kOfxImageEffectContextFilter), kOfxStatOK);
}

}  // namespace
