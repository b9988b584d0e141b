// Settings: the stored settings, the player's data (scores, unlocks,
// options), by text key. Keys and values are arbitrary bytes (scrambled text
// holds control characters and NUL) and round-trip exactly.
//
// Storage: a SQLite database (see SettingsStore.h in the engine's sources),
// keys and values as BLOBs. Reads come from memory; the frame loop calls
// saveIfDirty() as the last step of every frame, after the end-of-frame
// hooks, and that writes the keys changed since the last save in one
// transaction (nothing when nothing changed). The journal is a WAL file
// without a sync per commit: a process killed at any point keeps every
// completed frame; a power cut may lose the last frames. checkpoint() (at
// background and at exit) moves the journal into the database and syncs.
// The database file exists from the open on.
//
// Each value is kept as text with the kind it was stored as; reading it as
// another kind converts: bools are "true"/"false" (as a number 1/0), ints
// in decimal, floats with %.9g and doubles with %.17g (both exact), and a
// string reads as a number or bool when its whole text is one ("12", "1.5",
// "true"). A value that cannot be converted gives the caller's default.
//
// Import: a store file of the old text format (kLegacyStoreFile, next to
// the database) is imported at the open together with a marker row in one
// transaction, then renamed to "<file>.imported"; once the marker is stored
// it is never imported again. A damaged old file is moved aside to
// "<file>.corrupt" with one log line and nothing of it is imported.
//
// Failures: a database that is damaged or not a store is moved aside to
// "<file>.corrupt" (or ".corrupt.N", the first free N) together with its
// -wal and -shm files, with one log line, and a new store starts. A store
// that cannot be opened (a symbolic link, a missing directory, an I/O
// error) is logged and the run goes on in memory. A save that fails is
// logged once, the values stay in memory and the save is retried at the
// next frame; flush() says whether everything is stored.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

namespace kite {

class Settings {
 public:
  static Settings& shared();

  // Name of the store's database in the writable directory.
  static constexpr const char* kStoreFile = "settings.db";
  // The old single-file store, imported from the database's directory.
  static constexpr const char* kLegacyStoreFile = "settings.dat";
  // Appended to the old file's name once it is imported.
  static constexpr const char* kImportedSuffix = ".imported";

  // Uses the store database at `path` (the host passes <writable
  // dir>/kStoreFile before launch). Saves pending changes of a store already
  // open first. Without a call, the first use opens <writable path>kStoreFile.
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

  // Every entry held, one a line, sorted by key bytes: "<type> <key>
  // <value>\n", the type one of bool, int, float, double, string, key and
  // value percent-escaped (every byte outside '!'..'~', and '%' itself, as
  // '%' and two upper-case hex digits). Example: the string "a b" under
  // "name%" is `string name%25 a%20b`.
  std::string dump() const;

  // Writes pending changes now; true when the store holds every change.
  bool flush();
  // The end-of-frame save: writes only when something changed since the
  // last save; cheap otherwise. A failed save is logged once and retried at
  // the next frame.
  void saveIfDirty();
  // Moves the journal into the database (synced); the host calls it when
  // the app goes to the background and at exit. False (logged) on failure.
  bool checkpoint();

  // close() saves pending changes, checkpoints and forgets the store, so the
  // next use reads the database again (a clean exit and restart); reset()
  // forgets it without saving (a crash).
  void close();
  void reset();

  ~Settings();

 private:
  Settings();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kite
