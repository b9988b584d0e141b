/*
 * Parses JSON text and copies the parsed document into the engine's own Value tree, repairing bad
 * UTF-8 on the way. The parser's document lives only inside parseSceneJson(), so everything kept
 * is copied out of it. The conversion walks the document recursively, carrying the depth and the
 * JSON Pointer of the current value, and stops at the first error.
 */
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

// The length of the well-formed sequence at `p` (1 to 4), or 0 with `*bad`
// the length of its maximal ill-formed subpart (at least 1).
size_t utf8Sequence(const unsigned char* p, size_t left, size_t* bad) {
  // Reads p[0] at once, so `left` must be at least 1.
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    *bad = 1;
    return 0;
  }
  for (size_t i = 1; i <= need; ++i) {
    // Only the second byte has a narrowed range; later ones take 80 to BF. For E2 82 41 the third
    // byte fails at i = 2, so two bytes count as one bad sequence and 41 is read again as a
    // letter.
    const unsigned char first = i == 1 ? lo : 0x80, last = i == 1 ? hi : 0xBF;
    // The length test comes first, so a sequence cut off by the end of the text is never read past
    // it.
    if (i >= left || p[i] < first || p[i] > last) {
      *bad = i;
      return 0;
    }
  }
  return need + 1;
}

// Appends a JSON Pointer step, escaped as RFC 6901 wants.
std::string pointerStep(const std::string& path, const std::string& step) {
  // A step "a/b~" under "/root" becomes "/root/a~1b~0", so a slash within a key cannot pass for a
  // separator.
  std::string out = path + '/';
  for (const char c : step) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

struct Converter {
  std::string* error;
  std::vector<std::string>* repaired;

  std::string text(const rapidjson::Value& s, const std::string& path) {
    std::string raw(s.GetString(), s.GetStringLength());
    std::string fixed;
    if (!repairUtf8(raw, &fixed)) return raw;
    if (repaired) repaired->push_back(path);
    return fixed;
  }

  bool convert(const rapidjson::Value& in, Value* out, int depth, const std::string& path);
};

bool Converter::convert(const rapidjson::Value& in, Value* out, int depth,
                        const std::string& path) {
  // The document itself has depth 0, so a value at depth 256 still passes and one at 257 is
  // refused.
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
    // A number written 3.0 is not an int to the parser and becomes a Double, as does 3000000000,
    // which is beyond the int range.
    case rapidjson::kNumberType:
      *out = in.IsInt() ? Value(in.GetInt()) : Value(in.GetDouble());
      return true;
    case rapidjson::kStringType:
      *out = Value(text(in, path));
      return true;
    case rapidjson::kArrayType: {
      ValueVector items;
      items.reserve(in.Size());
      for (const auto& item : in.GetArray()) {
        // The slot is added first and filled in place, so the item's index is the size less one.
        items.emplace_back();
        if (!convert(item, &items.back(), depth + 1,
                     pointerStep(path, std::to_string(items.size() - 1))))
          return false;
      }
      *out = Value(std::move(items));
      return true;
    }
    case rapidjson::kObjectType: {
      ValueMap map;
      for (const auto& member : in.GetObject()) {
        const std::string at =
            pointerStep(path, std::string(member.name.GetString(), member.name.GetStringLength()));
        // Keys are repaired before insertion. Two keys that differ only in their bad bytes can
        // thus become equal and count as duplicates.
        const std::string key = text(member.name, at);
        Value value;
        if (!convert(member.value, &value, depth + 1, at)) return false;
        // The parser keeps repeated members, so the failed insertion is what detects them.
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

// `out` is filled even when nothing needed repair. Each round moves forward by at least one byte,
// since utf8Sequence() gives a length or a bad count of 1 or more.
bool repairUtf8(const std::string& text, std::string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  bool replaced = false;
  out->clear();
  out->reserve(size);
  for (size_t i = 0; i < size;) {
    size_t bad = 0;
    const size_t n = utf8Sequence(p + i, size - i, &bad);
    if (n > 0) {
      out->append(text, i, n);
      i += n;
    } else {
      *out += "\xEF\xBF\xBD";
      i += bad;
      replaced = true;
    }
  }
  return replaced;
}

bool parseSceneJson(const std::string& text, Value* out, std::string* error,
                    std::vector<std::string>* repaired) {
  rapidjson::Document doc;
  // Iterative: the parser's own stack use does not grow with the nesting.
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError()) {
    *error = locate(text, doc.GetErrorOffset()) + ": " +
             rapidjson::GetParseError_En(doc.GetParseError());
    return false;
  }
  Converter converter{error, repaired};
  return converter.convert(doc, out, 0, std::string());
}

}  // namespace kite
