// SettingsStore: the stored settings' SQLite database. One table of entries
// (key BLOB primary key, kind, value BLOB) and one of markers; the database
// carries the store's application id so a foreign database is never taken
// for a store.
//
// Journal: WAL with synchronous NORMAL, so a commit appends to the -wal file
// without a sync: a killed process keeps every committed transaction, a
// power cut may lose the last ones. Automatic checkpoints are off (their
// sync is the slow part); the owner checkpoints at background and at exit.
// As a bound on the -wal file, a commit that leaves it above kWalPageLimit
// pages runs one passive checkpoint.
//
// Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "SettingsText.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kite {

class SettingsStore {
 public:
  enum class OpenResult { Ok, Corrupt, Refused };
  // A change to write: the key and its new entry, or null for a removal.
  using Change = std::pair<const std::string*, const settings_text::Entry*>;

  static constexpr int kWalPageLimit = 4096;

  SettingsStore() = default;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  ~SettingsStore() { close(false); }

  // Opens or creates the database at `path` (never through a symbolic link)
  // and reads every entry into `entries`. Corrupt: the file is damaged or not
  // a store; Refused: it cannot be opened. Either way the store stays
  // closed and `problem` says why.
  OpenResult open(const std::string& path, settings_text::Entries* entries, std::string* problem);
  bool isOpen() const { return db_ != nullptr; }

  // One transaction; on failure nothing of it is stored.
  bool write(const std::vector<Change>& changes, std::string* problem);
  // One transaction: the entries whose keys are not stored yet, and the
  // marker.
  bool import(const settings_text::Entries& entries, const std::string& marker,
              std::string* problem);
  bool hasMarker(const std::string& marker) const;
  // Moves the -wal file into the database and empties it (syncs both).
  bool checkpoint(std::string* problem);
  // Closes the connection; without `checkpoint`, the -wal file stays as a
  // killed process would leave it.
  void close(bool checkpoint);

 private:
  OpenResult configure(std::string* problem);
  OpenResult readEntries(settings_text::Entries* entries, std::string* problem);
  bool prepare(std::string* problem);
  bool run(sqlite3_stmt* stmt, std::string* problem);
  bool runTransaction(const std::vector<Change>& changes, sqlite3_stmt* insert,
                      const std::string* marker, std::string* problem);
  std::string error(int rc) const;

  static int onWalCommit(void* self, sqlite3* db, const char* name, int pages);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* insertNew_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* mark_ = nullptr;
  sqlite3_stmt* findMark_ = nullptr;
  int walPages_ = 0;
};

}  // namespace kite
