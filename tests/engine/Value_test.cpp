// Value: kinds, conversions between scalars, and containers.
#include "kite/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace kite {
namespace {

// Checks the Value type on its own, with no files or shared state. Values are built from each
// kind, read back through readers of other kinds, and printed and parsed again. The container
// tests build nested maps and vectors through the mutable readers and then change a copy to show
// that the original stays as it was.
TEST(ValueTest, KindsAndNull) {
  EXPECT_TRUE(Value().isNull());
  EXPECT_EQ(Value::Type::Bool, Value(true).type());
  EXPECT_EQ(Value::Type::Int, Value(1).type());
  EXPECT_EQ(Value::Type::Float, Value(1.0f).type());
  EXPECT_EQ(Value::Type::Double, Value(1.0).type());
  EXPECT_EQ(Value::Type::String, Value("x").type());
  EXPECT_EQ(Value::Type::Vector, Value(ValueVector{}).type());
  EXPECT_EQ(Value::Type::Map, Value(ValueMap{}).type());
}

TEST(ValueTest, ScalarConversions) {
  // Unlike the stored settings, text may have blanks around the number, and what does not convert
  // gives false or 0, as there is no default to pass. "12abc" fails as a whole, and containers
  // read as false, 0 and "".
  const struct {
    Value value;
    bool asBool;
    int asInt;
    double asDouble;
    const char* asString;
  } cases[] = {
      {Value(), false, 0, 0, ""},
      {Value(true), true, 1, 1, "true"},
      {Value(false), false, 0, 0, "false"},
      {Value(-7), true, -7, -7, "-7"},
      {Value(0), false, 0, 0, "0"},
      {Value(0.1f), true, 0, static_cast<double>(0.1f), "0.1"},
      {Value(2.5), true, 2, 2.5, "2.5"},
      {Value(-2.5), true, -2, -2.5, "-2.5"},
      {Value(1.0 / 3), true, 0, 1.0 / 3, "0.3333333333333333"},
      {Value(1e300), true, INT_MAX, 1e300, "1e+300"},
      {Value("12"), true, 12, 12, "12"},
      {Value(" 12 "), true, 12, 12, " 12 "},
      {Value("3.75"), true, 3, 3.75, "3.75"},
      {Value("-1e3"), true, -1000, -1000, "-1e3"},
      {Value("true"), true, 1, 1, "true"},
      {Value("false"), false, 0, 0, "false"},
      {Value("0"), false, 0, 0, "0"},
      {Value("abc"), false, 0, 0, "abc"},
      {Value("12abc"), false, 0, 0, "12abc"},
      {Value(""), false, 0, 0, ""},
      {Value(ValueVector{Value(1)}), false, 0, 0, ""},
      {Value(ValueMap{{"a", Value(1)}}), false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asString);
    EXPECT_EQ(c.asBool, c.value.asBool());
    EXPECT_EQ(c.asInt, c.value.asInt());
    EXPECT_EQ(c.asDouble, c.value.asDouble());
    EXPECT_EQ(static_cast<float>(c.asDouble), c.value.asFloat());
    EXPECT_EQ(c.asString, c.value.asString());
  }
  // NaN has no integer, so it gives 0, while numbers below the int range stop at INT_MIN.
  EXPECT_EQ(0, Value(std::nan("")).asInt());
  EXPECT_EQ(INT_MIN, Value(-1e20).asInt());
}

TEST(ValueTest, NumbersPrintInTheShortestExactForm) {
  // Each number is printed and parsed again, so one digit too few would show. 1e-310 is subnormal.
  for (const double d : {0.1, 1.0 / 3, 1e-310, 123456789.125, -0.0})
    EXPECT_EQ(d, Value(Value(d).asString()).asDouble()) << d;
  for (const float f : {0.1f, 1.0f / 3, 16777216.0f, 3.4e38f})
    EXPECT_EQ(f, Value(Value(f).asString()).asFloat()) << f;
}

TEST(ValueTest, ContainersAreDeepCopiesAndBuildThroughMutableReaders) {
  Value level;
  level.asValueMap()["name"] = Value("cave");
  // The missing key starts as a null value, and the mutable reader turns it into a vector to
  // append to.
  level.asValueMap()["spawns"].asValueVector().push_back(Value(3));
  Value copy = level;
  // If the copy shared its containers, the level would also have 2 spawns; it must still have 1.
  copy.asValueMap()["spawns"].asValueVector().push_back(Value(4));
  EXPECT_EQ(1u, level.asValueMap().at("spawns").asValueVector().size());
  EXPECT_EQ(2u, copy.asValueMap().at("spawns").asValueVector().size());
  EXPECT_NE(level, copy);

  Value moved = std::move(copy);
  EXPECT_EQ("cave", moved.asValueMap().at("name").asString());

  // Const readers of another kind give an empty container and change nothing.
  const Value number(5);
  // The const object selects the const readers; the mutable ones would change its kind.
  EXPECT_TRUE(number.asValueMap().empty());
  EXPECT_TRUE(number.asValueVector().empty());
  EXPECT_EQ(5, number.asInt());
  // A mutable reader turns the value into the container.
  Value turned(5);
  turned.asValueVector().push_back(Value("x"));
  EXPECT_EQ(Value::Type::Vector, turned.type());
}

TEST(ValueTest, EqualityComparesKindAndContent) {
  EXPECT_EQ(Value(1), Value(1));
  // Equal numbers of different kinds differ, although each converts to the other.
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(1), Value("1"));
  EXPECT_EQ(Value(ValueMap{{"a", Value(ValueVector{Value(true)})}}),
            Value(ValueMap{{"a", Value(ValueVector{Value(true)})}}));
  EXPECT_NE(Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"b", Value(1)}}));
}

}  // namespace
}  // namespace kite
