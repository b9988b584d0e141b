// Value: a small variant (null, bool, int, float, double, string, vector of
// values, string-keyed map of values) as property lists and scene files carry
// them. The as* readers convert between scalar kinds ("12" reads as 12, "true"
// as true, numbers as text); they never fail, an impossible conversion gives
// 0, false or empty. It does not reference-count or share: copies are deep.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kite {

class Value;
using ValueVector = std::vector<Value>;
// std::map so that iteration (and anything written from it) is deterministic.
using ValueMap = std::map<std::string, Value>;

class Value {
 public:
  enum class Type { Null, Bool, Int, Float, Double, String, Vector, Map };

  Value() = default;
  explicit Value(bool v);
  explicit Value(int v);
  explicit Value(float v);
  explicit Value(double v);
  explicit Value(const char* v);
  explicit Value(std::string v);
  explicit Value(ValueVector v);
  explicit Value(ValueMap v);
  Value(const Value& o);
  Value(Value&& o) noexcept;
  Value& operator=(Value o) noexcept;
  ~Value();

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }

  // Scalar readers. Text is parsed as a number ("1.5", " 12", "1e3"); text
  // reads as true when it is "true" or a non-zero number. Out-of-range
  // numbers clamp to the int range; NaN reads as 0.
  bool asBool() const;
  int asInt() const;
  float asFloat() const;
  double asDouble() const;
  // Numbers print in the shortest form that reads back to the same value;
  // bools as "true"/"false"; null, vectors and maps as "".
  std::string asString() const;

  // The const readers give a shared empty container for other kinds. The
  // mutable ones turn a value of another kind into an empty container first,
  // so `v.asValueMap()["k"] = ...` builds a map.
  const ValueVector& asValueVector() const;
  ValueVector& asValueVector();
  const ValueMap& asValueMap() const;
  ValueMap& asValueMap();

  // Same kind and same content (float and double compare by value).
  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

 private:
  Type type_ = Type::Null;
  union {
    bool b;
    int i;
    float f;
    double d;
  } scalar_{};
  std::string text_;
  // Behind pointers so the containers of an incomplete Value are well formed.
  std::unique_ptr<ValueVector> vector_;
  std::unique_ptr<ValueMap> map_;
};

}  // namespace kite
