/*
 * Holds one value of a changing type and converts it on request. `type_` says which storage is
 * live: a member of `scalar_`, `text_`, or a heap-allocated vector or map, and the accessors rely
 * on that pointer being set whenever the type is Vector or Map. Conversions don't report failure:
 * text that is not a number, or a type with no sensible reading, gives false, zero or an empty
 * result. Copies are deep, while moves hand over the storage and leave the source Null.
 */
#include "kite/Value.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kite {
namespace {

// The whole text must be a number (surrounding blanks allowed).
bool parseNumber(const std::string& text, double* out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(begin, &end);
  // Nothing was consumed, as with "" or "abc". Text such as "12px" gets past this but fails at the
  // end check, while "12 " passes as 12.
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  if (*end != '\0') return false;
  *out = v;
  return true;
}

// Casting a NaN or an out-of-range double to int is undefined, so those cases are settled first.
// In range it truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
int clampToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Shortest %g form that reads back to the same value.
template <class T>
std::string shortestText(T v, int minDigits, int maxDigits) {
  char buf[64];
  // Tries few digits first, so 0.1f prints as "0.1" rather than "0.100000001". The double 0.1 +
  // 0.2 fails to read back at 15 and 16 digits and ends as "0.30000000000000004".
  for (int digits = minDigits; digits < maxDigits; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (static_cast<T>(std::strtod(buf, nullptr)) == v) return buf;
  }
  // Nine digits for a float and 17 for a double are enough to read back exactly. NaN also lands
  // here, since it never equals itself.
  std::snprintf(buf, sizeof buf, "%.*g", maxDigits, static_cast<double>(v));
  return buf;
}

// Static, so the reference returned by the const accessor stays valid; values of other types share
// this one object.
const ValueVector& emptyVector() {
  static const ValueVector empty;
  return empty;
}

const ValueMap& emptyMap() {
  static const ValueMap empty;
  return empty;
}

}  // namespace

Value::Value(bool v) : type_(Type::Bool) { scalar_.b = v; }
Value::Value(int v) : type_(Type::Int) { scalar_.i = v; }
Value::Value(float v) : type_(Type::Float) { scalar_.f = v; }
Value::Value(double v) : type_(Type::Double) { scalar_.d = v; }
// A null pointer becomes an empty String value, not a Null one. Without this overload a string
// literal would convert to bool.
Value::Value(const char* v) : type_(Type::String), text_(v ? v : "") {}
Value::Value(std::string v) : type_(Type::String), text_(std::move(v)) {}
Value::Value(ValueVector v)
    : type_(Type::Vector), vector_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::Map), map_(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& o) : type_(o.type_), scalar_(o.scalar_), text_(o.text_) {
  if (o.vector_) vector_ = std::make_unique<ValueVector>(*o.vector_);
  if (o.map_) map_ = std::make_unique<ValueMap>(*o.map_);
}

Value::Value(Value&& o) noexcept
    : type_(o.type_),
      scalar_(o.scalar_),
      text_(std::move(o.text_)),
      vector_(std::move(o.vector_)),
      map_(std::move(o.map_)) {
  // The source's vector or map pointer is now empty, so a type left at Vector or Map would make
  // its accessors dereference null.
  o.type_ = Type::Null;
}

// The parameter is already a separate copy or moved-out value, so assigning a value to itself, or
// one of its own elements to it, works. The old contents are destroyed with `o`.
Value& Value::operator=(Value o) noexcept {
  std::swap(type_, o.type_);
  std::swap(scalar_, o.scalar_);
  std::swap(text_, o.text_);
  std::swap(vector_, o.vector_);
  std::swap(map_, o.map_);
  return *this;
}

Value::~Value() = default;

bool Value::asBool() const {
  switch (type_) {
    case Type::Bool:
      return scalar_.b;
    case Type::Int:
      return scalar_.i != 0;
    case Type::Float:
      return scalar_.f != 0;
    case Type::Double:
      return scalar_.d != 0;
    case Type::String: {
      // Only this exact spelling counts as a word: "1" is true through the number test, while
      // "yes" and "TRUE" are false.
      if (text_ == "true") return true;
      double v = 0;
      return parseNumber(text_, &v) && v != 0;
    }
    default:
      return false;
  }
}

int Value::asInt() const {
  switch (type_) {
    case Type::Bool:
      return scalar_.b ? 1 : 0;
    case Type::Int:
      return scalar_.i;
    case Type::Float:
      return clampToInt(scalar_.f);
    case Type::Double:
      return clampToInt(scalar_.d);
    case Type::String: {
      if (text_ == "true") return 1;
      double v = 0;
      return parseNumber(text_, &v) ? clampToInt(v) : 0;
    }
    default:
      return 0;
  }
}

float Value::asFloat() const {
  // A stored float is returned directly; other types go through asDouble, so an int beyond 2^24
  // may be rounded.
  return type_ == Type::Float ? scalar_.f : static_cast<float>(asDouble());
}

double Value::asDouble() const {
  switch (type_) {
    case Type::Bool:
      return scalar_.b ? 1 : 0;
    case Type::Int:
      return scalar_.i;
    case Type::Float:
      return scalar_.f;
    case Type::Double:
      return scalar_.d;
    case Type::String: {
      if (text_ == "true") return 1;
      double v = 0;
      return parseNumber(text_, &v) ? v : 0;
    }
    default:
      return 0;
  }
}

std::string Value::asString() const {
  switch (type_) {
    case Type::Bool:
      return scalar_.b ? "true" : "false";
    case Type::Int:
      return std::to_string(scalar_.i);
    case Type::Float:
      return shortestText(scalar_.f, 6, 9);
    case Type::Double:
      return shortestText(scalar_.d, 15, 17);
    case Type::String:
      return text_;
    default:
      return std::string();
  }
}

const ValueVector& Value::asValueVector() const {
  return type_ == Type::Vector ? *vector_ : emptyVector();
}

// Unlike the const overload, this turns any other type into an empty vector, discarding the old
// value, so callers can start filling it at once.
ValueVector& Value::asValueVector() {
  if (type_ != Type::Vector) *this = Value(ValueVector());
  return *vector_;
}

const ValueMap& Value::asValueMap() const { return type_ == Type::Map ? *map_ : emptyMap(); }

ValueMap& Value::asValueMap() {
  if (type_ != Type::Map) *this = Value(ValueMap());
  return *map_;
}

// No conversion between types: Int 1 differs from Double 1.0. Vectors and maps compare by content.
bool Value::operator==(const Value& o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::Null:
      return true;
    case Type::Bool:
      return scalar_.b == o.scalar_.b;
    case Type::Int:
      return scalar_.i == o.scalar_.i;
    case Type::Float:
      return scalar_.f == o.scalar_.f;
    case Type::Double:
      return scalar_.d == o.scalar_.d;
    case Type::String:
      return text_ == o.text_;
    case Type::Vector:
      return *vector_ == *o.vector_;
    case Type::Map:
      return *map_ == *o.map_;
  }
  return false;
}

}  // namespace kite
