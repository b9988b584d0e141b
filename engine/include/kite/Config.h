// Config: the read-only configuration file (document hosts, identifiers,
// keys, store addresses, time-outs, size caps). Every reader takes the
// built-in default at the call site, so a missing file, key or value of the
// wrong kind never stops the program: it logs and the default is used.
// It is not the stored settings (the player's data); nothing here writes.
//
// Format: one JSON object. Keys may be nested; a reader names a nested
// value with a dotted path ("http.connectTimeout"). Example:
//
//   {
//     "documents": { "host": "docs.example.net", "expectedId": "kite-docs-1" },
//     "http": { "connectTimeout": 10, "totalTimeout": 30.5, "maxBodyBytes": 1048576 },
//     "store": { "enabled": true }
//   }
//
//   Config::shared().getInt("http.connectTimeout", 15)     -> 10
//   Config::shared().getBool("store.enabled", false)       -> true
//   Config::shared().getString("documents.missing", "x")   -> "x" (logged once)
//
// Kinds: getString wants a JSON string, getBool true/false, getDouble any
// number, getInt a number with an integral value in the int range.
// A missing or malformed file, or one nested more than kMaxDepth levels deep,
// logs once and every reader gives its default;
// a missing key logs once per key, a value of the wrong kind once per key.
// Values are read from the parsed document at call time. Safe to read from
// several threads; load() and reset() belong to start-up and tests.
#pragma once

#include <memory>
#include <string>

namespace kite {

class Config {
 public:
  // Objects and arrays nested deeper than this make the whole file bad.
  static constexpr int kMaxDepth = 32;

  static Config& shared();

  // Reads the file at `path` (as given, not through the search paths).
  // False, with one log line, when it is missing or not a JSON object.
  bool load(const std::string& path);
  // The same from text in memory; `source` names it in log lines.
  bool loadFromString(const std::string& json, const std::string& source = "<memory>");
  // Back to nothing loaded and nothing logged yet.
  void reset();
  bool isLoaded() const;

  std::string getString(const std::string& key, const std::string& def) const;
  int getInt(const std::string& key, int def) const;
  double getDouble(const std::string& key, double def) const;
  bool getBool(const std::string& key, bool def) const;

  ~Config();

 private:
  Config();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kite
