#include "SceneJson.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace kite {

namespace {

// Line and column (from 1) of a byte offset.
std::string locate(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool convert(const rapidjson::Value& in, Value* out, int depth, std::string* error) {
  if (depth > kSceneJsonMaxDepth) {
    *error = "nested more than " + std::to_string(kSceneJsonMaxDepth) + " levels deep";
    return false;
  }
  switch (in.GetType()) {
    case rapidjson::kNullType:
      *out = Value();
      return true;
    case rapidjson::kFalseType:
      *out = Value(false);
      return true;
    case rapidjson::kTrueType:
      *out = Value(true);
      return true;
    case rapidjson::kNumberType:
      *out = in.IsInt() ? Value(in.GetInt()) : Value(in.GetDouble());
      return true;
    case rapidjson::kStringType:
      *out = Value(std::string(in.GetString(), in.GetStringLength()));
      return true;
    case rapidjson::kArrayType: {
      ValueVector items;
      items.reserve(in.Size());
      for (const auto& item : in.GetArray()) {
        items.emplace_back();
        if (!convert(item, &items.back(), depth + 1, error)) return false;
      }
      *out = Value(std::move(items));
      return true;
    }
    case rapidjson::kObjectType: {
      ValueMap map;
      for (const auto& member : in.GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        Value value;
        if (!convert(member.value, &value, depth + 1, error)) return false;
        if (!map.emplace(key, std::move(value)).second) {
          *error = "duplicate key \"" + key + "\"";
          return false;
        }
      }
      *out = Value(std::move(map));
      return true;
    }
  }
  return false;
}

}  // namespace

bool parseSceneJson(const std::string& text, Value* out, std::string* error) {
  rapidjson::Document doc;
  // Iterative: the parser's own stack use does not grow with the nesting.
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError()) {
    *error = locate(text, doc.GetErrorOffset()) + ": " +
             rapidjson::GetParseError_En(doc.GetParseError());
    return false;
  }
  return convert(doc, out, 0, error);
}

}  // namespace kite
