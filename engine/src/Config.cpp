/*
 * Loads a JSON object and answers typed lookups by dotted key, falling back to the caller's
 * default. Loading replaces all state, then streams parser events through a depth-limiting handler
 * into the document, and marks it loaded only once every check has passed. Each getter finds its
 * value through the same path walk and checks its type; misses and wrong types are logged once per
 * key until the next load or reset.
 */
#include "kite/Config.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "kite/Log.h"

namespace kite {

namespace {

// Forwards the parser's events to the document and stops at nesting deeper
// than Config::kMaxDepth, so neither the parse nor a walk of the document
// grows with the input.
struct DepthLimitedHandler {
  using Ch = char;
  using SizeType = rapidjson::SizeType;

  explicit DepthLimitedHandler(rapidjson::Document& d) : doc(d) {}

  bool Null() { return doc.Null(); }
  bool Bool(bool b) { return doc.Bool(b); }
  bool Int(int i) { return doc.Int(i); }
  bool Uint(unsigned u) { return doc.Uint(u); }
  bool Int64(int64_t i) { return doc.Int64(i); }
  bool Uint64(uint64_t u) { return doc.Uint64(u); }
  bool Double(double d) { return doc.Double(d); }
  bool RawNumber(const Ch* s, SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
  bool String(const Ch* s, SizeType n, bool copy) { return doc.String(s, n, copy); }
  bool Key(const Ch* s, SizeType n, bool copy) { return doc.Key(s, n, copy); }
  bool StartObject() { return enter() && doc.StartObject(); }
  // Leaving a container gives its level back, so depth counts open containers and siblings do not
  // add up.
  bool EndObject(SizeType members) {
    --depth;
    return doc.EndObject(members);
  }
  bool StartArray() { return enter() && doc.StartArray(); }
  bool EndArray(SizeType elements) {
    --depth;
    return doc.EndArray(elements);
  }

  // Returning false makes the reader stop with an error; tooDeep records that the limit was the
  // cause. Exactly kMaxDepth open containers still pass.
  bool enter() {
    if (++depth <= Config::kMaxDepth) return true;
    tooDeep = true;
    return false;
  }

  rapidjson::Document& doc;
  int depth = 0;
  bool tooDeep = false;
};

}  // namespace

struct Config::Impl {
  rapidjson::Document doc;
  bool loaded = false;
  // A file that failed to load was already reported: keys stay quiet then.
  bool failed = false;
  std::mutex mutex;  // guards `logged`
  // Shared by both kinds of report, so a key logged as missing is not logged again as the wrong
  // kind.
  std::set<std::string> logged;

  // Null when the dotted path does not lead to a value.
  const rapidjson::Value* find(const std::string& key) const {
    if (!loaded) return nullptr;
    const rapidjson::Value* node = &doc;
    size_t start = 0;
    while (true) {
      const size_t dot = key.find('.', start);
      const std::string part = key.substr(start, dot == std::string::npos ? dot : dot - start);
      // An empty part, as in "a..b", "a." or an empty key, matches nothing, and a scalar in
      // mid-path ends the walk.
      if (part.empty() || !node->IsObject()) return nullptr;
      // This Value refers to the characters of part without copying them, so part has to outlive
      // the search.
      const auto it = node->FindMember(
          rapidjson::Value(part.c_str(), static_cast<rapidjson::SizeType>(part.size())));
      if (it == node->MemberEnd()) return nullptr;
      node = &it->value;
      // "audio.volume" takes two rounds: audio from the root, then volume inside it. The result
      // may itself be an object or array, which the getters report as the wrong kind.
      if (dot == std::string::npos) return node;
      start = dot + 1;
    }
  }

  // True the first time a key is reported, so each key logs once.
  bool firstReport(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    return logged.insert(key).second;
  }

  void reportMissing(const std::string& key) {
    // failed is tested first, so after a failed load the key is not even recorded.
    if (!failed && firstReport(key)) log("config: no value for %s, using default", key.c_str());
  }

  // Needs no test of failed: a value was found, which happens only in a loaded document.
  void reportWrongKind(const std::string& key, const char* kind) {
    if (firstReport(key)) log("config: %s is not %s, using default", key.c_str(), kind);
  }

  // The value for `key` if present; logs a miss.
  const rapidjson::Value* lookup(const std::string& key) {
    const rapidjson::Value* v = find(key);
    if (!v) reportMissing(key);
    return v;
  }
};

Config& Config::shared() {
  static Config* instance = new Config();
  return *instance;
}

Config::Config() : impl_(std::make_unique<Impl>()) {}
Config::~Config() = default;

bool Config::load(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    reset();
    // Has to follow reset, which replaces the Impl and its flags.
    impl_->failed = true;
    log("config: cannot read %s: %s; using defaults", path.c_str(), std::strerror(errno));
    return false;
  }
  std::string text;
  char buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return loadFromString(text, path);
}

bool Config::loadFromString(const std::string& json, const std::string& source) {
  reset();
  // Bound after reset, since a reference taken earlier would point into the destroyed Impl.
  Impl& s = *impl_;
  DepthLimitedHandler handler(s.doc);
  rapidjson::ParseResult result;
  // The argument goes unused because the handler already holds the same document. Populate takes
  // over the built root only if this returns true.
  auto parse = [&](rapidjson::Document&) {
    rapidjson::Reader reader;
    rapidjson::MemoryStream bytes(json.data(), json.size());
    // Skips a leading UTF-8 byte order mark, which the reader would otherwise reject as an invalid
    // value.
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
    // Iterative: the parser's own stack use does not grow with the nesting.
    result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
    return !result.IsError();
  };
  s.doc.Populate(parse);
  // Tested before the general error, because stopping at the limit also leaves result in error and
  // would be reported as malformed JSON.
  if (handler.tooDeep) {
    s.failed = true;
    log("config: %s is nested more than %d levels deep at offset %zu; using defaults",
        source.c_str(), kMaxDepth, result.Offset());
    return false;
  }
  if (result.IsError()) {
    s.failed = true;
    log("config: malformed JSON in %s at offset %zu: %s; using defaults", source.c_str(),
        result.Offset(), rapidjson::GetParseError_En(result.Code()));
    return false;
  }
  // Valid JSON such as [1, 2] parses but has no members for a key to name.
  if (!s.doc.IsObject()) {
    s.failed = true;
    log("config: %s is not a JSON object; using defaults", source.c_str());
    return false;
  }
  s.loaded = true;
  return true;
}

// A new Impl also forgets which keys were logged, so they can be reported again. Pointers obtained
// from find are invalid afterwards.
void Config::reset() { impl_ = std::make_unique<Impl>(); }

bool Config::isLoaded() const { return impl_->loaded; }

std::string Config::getString(const std::string& key, const std::string& def) const {
  const rapidjson::Value* v = impl_->lookup(key);
  if (!v) return def;
  if (!v->IsString()) {
    impl_->reportWrongKind(key, "a string");
    return def;
  }
  return std::string(v->GetString(), v->GetStringLength());
}

int Config::getInt(const std::string& key, int def) const {
  const rapidjson::Value* v = impl_->lookup(key);
  if (!v) return def;
  if (v->IsInt()) return v->GetInt();
  // 30.0 is an integer written as a real; 30.5 or 1e12 is not an int.
  if (v->IsDouble()) {
    const double d = v->GetDouble();
    // The range test comes before the cast, since converting an out-of-range double to int is
    // undefined. An integer literal such as 3000000000 is neither an int nor a double here, so it
    // falls through to the default.
    if (d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
  }
  impl_->reportWrongKind(key, "an integer");
  return def;
}

double Config::getDouble(const std::string& key, double def) const {
  const rapidjson::Value* v = impl_->lookup(key);
  if (!v) return def;
  // Integers count as numbers too, so 3 is returned as 3.0.
  if (!v->IsNumber()) {
    impl_->reportWrongKind(key, "a number");
    return def;
  }
  return v->GetDouble();
}

bool Config::getBool(const std::string& key, bool def) const {
  const rapidjson::Value* v = impl_->lookup(key);
  if (!v) return def;
  // No conversion takes place: 1 and "true" are reported and give the default.
  if (!v->IsBool()) {
    impl_->reportWrongKind(key, "true or false");
    return def;
  }
  return v->GetBool();
}

}  // namespace kite
