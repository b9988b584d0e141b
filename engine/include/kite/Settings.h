// Settings: the stored settings, the player's data (scores, unlocks,
// options), by text key. Keys and values are arbitrary bytes (scrambled text
// holds control characters and NUL) and round-trip exactly.
//
// Durability: the frame loop calls saveIfDirty() as the last step of every
// frame, after the end-of-frame hooks, so every change is on disk by the end
// of the frame that made it, whether or not the writer flushed. Each save
// replaces the whole file atomically (temporary file in the same directory,
// fsync, rename, fsync of the directory): a process killed at any point
// leaves the last complete save.
//
// Each value is kept as text with the kind it was stored as; reading it as
// another kind converts: bools are "true"/"false" (as a number 1/0), ints
// in decimal, floats with %.9g and doubles with %.17g (both exact), and a
// string reads as a number or bool when its whole text is one ("12", "1.5",
// "true"). A value that cannot be converted gives the caller's default.
//
// File format (text, one record a line, each line ending in '\n'):
//
//   kite-settings 1
//   <kind> <key> <value>
//   ...
//   end <number of entries>
//
// <kind> is one letter: b bool, i int, f float, d double, s string. Key and
// value are percent-escaped: every byte outside '!'..'~', and '%' itself,
// is written as '%' and two upper-case hex digits, so fields never hold a
// space or a line break and an empty key or value is an empty field.
// Entries are sorted by key. Example: the string "a b\n" under the key
// "name%" is the line `s name%25 a%20b%0A`.
//
// A file that does not match (bad header or version, a malformed line, an
// unknown kind, a value that does not parse as its kind, a repeated key, a
// missing or wrong end line) is moved aside to "<file>.corrupt" (or
// ".corrupt.N", the first free N) with one log line, and the store starts
// empty; it is never overwritten. A missing file is an empty store.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

namespace kite {

class Settings {
 public:
  static Settings& shared();

  // Name of the store file in the writable directory.
  static constexpr const char* kStoreFile = "settings.dat";

  // Uses the store file at `path` (the host passes <writable dir>/settings.dat
  // before launch). Saves pending changes of a store already open first.
  // Without a call, the first use opens <writable path>settings.dat.
  void open(const std::string& path);
  // The file in use ("" when none is open yet).
  std::string getPath() const;

  bool getBoolForKey(const std::string& key, bool def = false) const;
  int getIntegerForKey(const std::string& key, int def = 0) const;
  float getFloatForKey(const std::string& key, float def = 0) const;
  double getDoubleForKey(const std::string& key, double def = 0) const;
  std::string getStringForKey(const std::string& key, const std::string& def = "") const;
  bool hasKey(const std::string& key) const;

  void setBoolForKey(const std::string& key, bool value);
  void setIntegerForKey(const std::string& key, int value);
  void setFloatForKey(const std::string& key, float value);
  void setDoubleForKey(const std::string& key, double value);
  void setStringForKey(const std::string& key, const std::string& value);
  void removeKey(const std::string& key);

  // Writes pending changes now; true when the file holds every change.
  bool flush();
  // The end-of-frame save: writes only when something changed since the
  // last save; cheap otherwise. A failed save is logged once and retried at
  // the next frame.
  void saveIfDirty();

  // For tests. close() saves pending changes and forgets the store, so the
  // next use reads the file again (a restart); reset() forgets it without
  // saving (a crash).
  void close();
  void reset();

  ~Settings();

 private:
  Settings();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kite
