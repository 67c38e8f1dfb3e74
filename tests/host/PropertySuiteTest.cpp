/*
 * Exercises the property suite as a plug-in sees it, through the function table fetched from the
 * host. The fixture holds a host that lacks one property, the suite and an empty property set. The
 * typed tests run the same bodies for ints, doubles, strings and pointers by way of the access
 * structs. Where host-side values are needed, the tests write to the set directly and then look at
 * them through the suite.
 */
#include <gtest/gtest.h>

#include <string>

#include "ofxProperty.h"
#include "testhost/Host.h"
#include "testhost/PropertySet.h"

namespace {

using testhost::Host;
using testhost::HostOptions;
using testhost::PropertySet;

constexpr const char* kLacking = "OfxImageEffectPropCudaStreamSupported";

HostOptions lackingOneProperty() {
  HostOptions options;
  options.missingProperties = {kLacking};
  return options;
}

class PropertySuiteTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, and the later ones take from the earlier: suite
  // and property set from the host, the handle from the set. Reordering the declarations breaks
  // this. The host must offer the suite in version 1, as the fetched pointer is dereferenced at
  // once.
  PropertySuiteTest()
      : host_(lackingOneProperty()),
        suite_(*static_cast<const OfxPropertySuiteV1*>(host_.fetchSuite(kOfxPropertySuite, 1))),
        props_(host_.unknownProperties()),
        handle_(props_.handle()) {}

  Host host_;
  const OfxPropertySuiteV1& suite_;
  PropertySet props_;
  OfxPropertySetHandle handle_;
};

// One entry per property type: its suite functions and three distinct values.
template <typename InType, typename OutType, auto Set, auto Get>
struct Access {
  using In = InType;
  using Out = OutType;
  // These are pointers to data members of the suite struct, and those members are themselves
  // function pointers; the fixture selects one with .* and then calls the result.
  static constexpr auto set = Set;
  static constexpr auto get = Get;
  static bool same(In a, Out b) { return a == b; }
};

struct IntType : Access<int, int, &OfxPropertySuiteV1::propSetInt, &OfxPropertySuiteV1::propGetInt> {
  // Gives -3, 4 and 11 for indices 0 to 2, so values stored at swapped indices cannot pass.
  static In value(int i) { return 7 * i - 3; }
};
struct DoubleType
    : Access<double, double, &OfxPropertySuiteV1::propSetDouble, &OfxPropertySuiteV1::propGetDouble> {
  // Gives -1.5, -1.25 and -1.0, which binary floating point holds exactly, so the plain == in
  // Access::same is enough.
  static In value(int i) { return 0.25 * i - 1.5; }
};
struct StringType
    : Access<const char*, char*, &OfxPropertySuiteV1::propSetString, &OfxPropertySuiteV1::propGetString> {
  static In value(int i) { return i == 0 ? "first" : i == 1 ? "" : "third"; }
  // Hides Access::same, which would compare two addresses instead of the characters behind them.
  static bool same(In a, Out b) { return std::string(a) == b; }
};
struct PointerType
    : Access<void*, void*, &OfxPropertySuiteV1::propSetPointer, &OfxPropertySuiteV1::propGetPointer> {
  static In value(int i) { return reinterpret_cast<void*>(static_cast<intptr_t>(0x1000 + i)); }
};

template <typename Type>
class TypedPropertyTest : public PropertySuiteTest {
 protected:
  OfxStatus set(const char* name, int index, typename Type::In value) {
    return (suite_.*Type::set)(handle_, name, index, value);
  }
  OfxStatus get(const char* name, int index, typename Type::Out* value) {
    return (suite_.*Type::get)(handle_, name, index, value);
  }
};

using PropertyTypes = ::testing::Types<IntType, DoubleType, StringType, PointerType>;
TYPED_TEST_SUITE(TypedPropertyTest, PropertyTypes);

TYPED_TEST(TypedPropertyTest, EveryIndexReadsBackWhatWasSet) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(this->set("p", i, TypeParam::value(i)), kOfxStatOK);
  int dimension = 0;
  EXPECT_EQ(this->suite_.propGetDimension(this->handle_, "p", &dimension), kOfxStatOK);
  EXPECT_EQ(dimension, 3);
  for (int i = 0; i < 3; ++i) {
    typename TypeParam::Out value{};
    ASSERT_EQ(this->get("p", i, &value), kOfxStatOK);
    EXPECT_TRUE(TypeParam::same(TypeParam::value(i), value)) << "index " << i;
  }
  EXPECT_TRUE(this->props_.writtenByPlugin("p"));
}

TYPED_TEST(TypedPropertyTest, IndexOutsideTheValuesIsBadIndex) {
  ASSERT_EQ(this->set("p", 0, TypeParam::value(0)), kOfxStatOK);
  typename TypeParam::Out value{};
  EXPECT_EQ(this->get("p", 1, &value), kOfxStatErrBadIndex);
  EXPECT_EQ(this->get("p", -1, &value), kOfxStatErrBadIndex);
  // With one value stored, index 1 would append, but index 2 would leave a gap and is refused.
  EXPECT_EQ(this->set("p", 2, TypeParam::value(2)), kOfxStatErrBadIndex);
}

TYPED_TEST(TypedPropertyTest, UnknownAndHostLackingNamesAreUnknown) {
  typename TypeParam::Out value{};
  EXPECT_EQ(this->get("neverDefined", 0, &value), kOfxStatErrUnknown);
  EXPECT_EQ(this->set(kLacking, 0, TypeParam::value(0)), kOfxStatErrUnknown);
  // The host side now stores a string here, yet reads must still fail as unknown, the int, double
  // and pointer ones included: a missing name outranks both the stored value and a type mismatch.
  this->props_.setStrings(kLacking, {"true"});
  EXPECT_EQ(this->get(kLacking, 0, &value), kOfxStatErrUnknown);
}

TYPED_TEST(TypedPropertyTest, AnotherTypeIsErrValue) {
  this->props_.setStrings("s", {"text"});
  this->props_.setInts("i", {1});
  // StringType is pointed at the int property and the three other types at the string one, so the
  // types differ in every run.
  const char* other = std::is_same_v<TypeParam, StringType> ? "i" : "s";
  typename TypeParam::Out value{};
  EXPECT_EQ(this->get(other, 0, &value), kOfxStatErrValue);
  EXPECT_EQ(this->set(other, 0, TypeParam::value(0)), kOfxStatErrValue);
}

TEST_F(PropertySuiteTest, NValuesAtOnce) {
  const int values[] = {4, 5, 6, 7};
  ASSERT_EQ(suite_.propSetIntN(handle_, "rect", 4, values), kOfxStatOK);
  int read[4] = {};
  EXPECT_EQ(suite_.propGetIntN(handle_, "rect", 4, read), kOfxStatOK);
  EXPECT_EQ(std::vector<int>(read, read + 4), std::vector<int>(values, values + 4));
  int tooMany[5] = {};
  EXPECT_EQ(suite_.propGetIntN(handle_, "rect", 5, tooMany), kOfxStatErrBadIndex);
}

TEST_F(PropertySuiteTest, ResetReturnsToTheHostDefault) {
  props_.setDoubles("d", {1.0, 2.0});
  // Index 2 is one past the two host values, so this appends a third, which the reset has to drop
  // again.
  ASSERT_EQ(suite_.propSetDouble(handle_, "d", 2, 3.0), kOfxStatOK);
  EXPECT_EQ(suite_.propReset(handle_, "d"), kOfxStatOK);
  EXPECT_EQ(props_.doubles("d"), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(suite_.propReset(handle_, "neverDefined"), kOfxStatErrUnknown);
}

TEST_F(PropertySuiteTest, ForeignHandlesAreRefused) {
  int value = 0;
  EXPECT_EQ(suite_.propGetInt(nullptr, "p", 0, &value), kOfxStatErrBadHandle);
  int notAPropertySet[16] = {};
  EXPECT_EQ(suite_.propGetInt(reinterpret_cast<OfxPropertySetHandle>(notAPropertySet), "p", 0, &value),
            kOfxStatErrBadHandle);
}

}  // namespace
