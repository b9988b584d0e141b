/*
 * Converts bridge messages to and from JSON text with jansson. Outgoing names, keys and values are
 * first repaired to valid UTF-8, because jansson refuses strings that are not. Incoming text is
 * checked step by step, and the first failed check ends the parse with a reason. Lengths travel
 * with the strings in both directions, so an embedded NUL does not cut them short.
 */
#include "BridgeMessage.h"

#include <jansson.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "kite/Log.h"
#include "kite/Value.h"

namespace {

// Gives up one reference, so a JsonPtr may hold only a value whose reference it owns, not one
// borrowed from json_object_get.
struct JsonFree {
  void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

// Length of the well-formed UTF-8 sequence at text[i], or 0. Rejects what
// jansson rejects: overlong forms, surrogates and code points past U+10FFFF.
size_t utf8SequenceLength(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned long cp = 0;
  // C0 and C1 are left out because they could only start overlong forms of ASCII; 80 to BF are
  // continuation bytes and cannot lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
  // counts as ill-formed.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 would decode to 0, and ED A0 80 to the
  // surrogate D800.
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  return length;
}

// The text with every ill-formed byte replaced by U+FFFD; `changed` tells.
std::string validUtf8(const std::string& text, bool& changed) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8SequenceLength(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      changed = true;
      // Only one byte is skipped, so a good character after a broken sequence survives: E2 82 41
      // gives two U+FFFD and then "A".
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

// Returns a new reference, which the callers hand straight to a jansson setter that takes it over.
// The what and message arguments serve the log line only.
json_t* jsonText(const std::string& text, const std::string& what, const std::string& message) {
  bool changed = false;
  const std::string valid = validUtf8(text, changed);
  if (changed)
    kite::log("bridge: message \"%s\": %s is not UTF-8; ill-formed bytes sent as U+FFFD",
              message.c_str(), what.c_str());
  return json_stringn(valid.data(), valid.size());
}

// A reply's parameter value as text: strings as they are, numbers and
// booleans in their usual spelling, null as empty, containers as JSON.
std::string textOf(const json_t* value) {
  switch (json_typeof(value)) {
    case JSON_STRING:
      return std::string(json_string_value(value), json_string_length(value));
    case JSON_INTEGER:
      return std::to_string(static_cast<long long>(json_integer_value(value)));
    case JSON_REAL:
      return kite::Value(json_real_value(value)).asString();
    case JSON_TRUE:
      return "true";
    case JSON_FALSE:
      return "false";
    case JSON_NULL:
      return std::string();
    default: {
      // Only arrays and objects get here. The dump is a malloc'd string the caller must free, and
      // a failed dump yields empty text.
      char* dumped = json_dumps(value, JSON_COMPACT | JSON_ENSURE_ASCII | JSON_ENCODE_ANY);
      std::string out = dumped ? dumped : "";
      std::free(dumped);
      return out;
    }
  }
}

// Words for the reasons parse() reports; integers and reals are not told apart.
const char* typeName(const json_t* value) {
  switch (json_typeof(value)) {
    case JSON_OBJECT:
      return "an object";
    case JSON_ARRAY:
      return "an array";
    case JSON_STRING:
      return "a string";
    case JSON_INTEGER:
    case JSON_REAL:
      return "a number";
    case JSON_TRUE:
    case JSON_FALSE:
      return "a boolean";
    default:
      return "null";
  }
}

}  // namespace

// The dictionary is shared, not copied, so changes made to it before toJson() show up in the text.
BridgeMessage::BridgeMessage(std::string name, kite::Dictionary* params)
    : name_(std::move(name)), params_(params) {}

std::string BridgeMessage::toJson() const {
  JsonPtr root(json_object());
  json_object_set_new(root.get(), kNameMember, jsonText(name_, "the name", name_));
  if (params_) {
    json_t* params = json_object();
    for (const auto& kv : params_->values()) {
      bool keyChanged = false;
      const std::string key = validUtf8(kv.first, keyChanged);
      if (keyChanged)
        kite::log("bridge: message \"%s\": a parameter name is not UTF-8; sent with U+FFFD",
                  name_.c_str());
      // Two bad names can become the same key after repair, such as the single bytes FE and FF;
      // the one visited later then replaces the other.
      json_object_setn_new(params, key.data(), key.size(),
                           jsonText(kv.second.asString(), "parameter \"" + key + "\"", name_));
    }
    // The root takes over the reference to params, so freeing the root frees the whole tree.
    json_object_set_new(root.get(), kParamsMember, params);
  }
  char* dumped = json_dumps(root.get(), JSON_COMPACT | JSON_ENSURE_ASCII);
  if (!dumped) {
    kite::log("bridge: message \"%s\" could not be encoded", name_.c_str());
    // PlatformBridge::send takes empty text as the sign that there is nothing to send.
    return std::string();
  }
  std::string out(dumped);
  std::free(dumped);
  return out;
}

// Writes out only after every check has passed, so a failed parse leaves the caller's message as
// it was.
bool BridgeMessage::parse(const std::string& text, BridgeMessage& out, std::string& why) {
  json_error_t error;
  JsonPtr root(json_loadb(text.data(), text.size(), JSON_ALLOW_NUL, &error));
  if (!root) {
    why = std::string("not JSON (") + error.text + " at line " + std::to_string(error.line) +
          ", column " + std::to_string(error.column) + ")";
    return false;
  }
  if (!json_is_object(root.get())) {
    why = std::string("not an object but ") + typeName(root.get());
    return false;
  }
  // Borrowed from root, so it is valid only while root lives.
  const json_t* name = json_object_get(root.get(), kNameMember);
  if (!name) {
    why = std::string("no \"") + kNameMember + "\"";
    return false;
  }
  if (!json_is_string(name)) {
    why = std::string("\"") + kNameMember + "\" is " + typeName(name) + ", not a string";
    return false;
  }
  // Stays null when the member is absent, while {} gives an empty dictionary. An explicit null is
  // refused as not an object.
  kite::RefPtr<kite::Dictionary> params;
  if (const json_t* members = json_object_get(root.get(), kParamsMember)) {
    if (!json_is_object(members)) {
      why = std::string("\"") + kParamsMember + "\" is " + typeName(members) + ", not an object";
      return false;
    }
    params = kite::Dictionary::create();
    const char* key = nullptr;
    size_t keyLength = 0;
    json_t* value = nullptr;
    json_object_keylen_foreach(const_cast<json_t*>(members), key, keyLength, value) {
      params->set(std::string(key, keyLength), textOf(value));
    }
  }
  out = BridgeMessage(std::string(json_string_value(name), json_string_length(name)), params.get());
  return true;
}
