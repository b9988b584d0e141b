/*
 * Stores settings rows in an SQLite database with a write-ahead journal. Opening checks the file,
 * creates the tables if it is empty, loads the rows and prepares the statements that later calls
 * reuse; a failure on the way closes the database again. Saves and imports share one transaction
 * routine, so a batch is stored whole or not at all. Commits land in the journal, and checkpoints
 * carry them into the main file. Open results separate a corrupt file from one that is merely
 * refused, because the caller replaces only the first.
 */
#include "SettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace kite {
namespace {

using settings_text::Entries;
using settings_text::Entry;

constexpr int kBusyWaitMs = 2000;

// "KITE": a database without it is not a store.
constexpr int kApplicationId = 0x4B495445;

// Keys and values are blobs, so any bytes come back unchanged, including zeros and text that is
// not valid UTF-8.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS settings(key BLOB PRIMARY KEY NOT NULL, kind TEXT NOT NULL,"
    " value BLOB NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS store_marks(name TEXT PRIMARY KEY NOT NULL, value BLOB) WITHOUT "
    "ROWID;";

bool isCorruption(int rc) {
  // Extended codes carry the primary code in their low byte: 267 & 0xFF is 11, SQLITE_CORRUPT.
  const int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isSymlink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the bytes must live unchanged
// until the statement has run and its bindings are cleared.
void bindBytes(sqlite3_stmt* stmt, int index, const std::string& bytes) {
  // A null pointer would bind NULL; an empty key is a zero-length blob.
  sqlite3_bind_blob(stmt, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                    SQLITE_STATIC);
}

std::string columnBytes(sqlite3_stmt* stmt, int column) {
  // The blob is fetched before its size, the order SQLite asks for. A zero-length blob comes back
  // as a null pointer, hence the test below.
  const void* data = sqlite3_column_blob(stmt, column);
  const int size = sqlite3_column_bytes(stmt, column);
  return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size))
              : std::string();
}

}  // namespace

std::string SettingsStore::error(int rc) const {
  // sqlite3_errmsg describes the latest failure on the connection, so this must run before another
  // call replaces it.
  std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  return text + " (" + std::to_string(rc) + ")";
}

SettingsStore::OpenResult SettingsStore::open(const std::string& path, Entries* entries,
                                              std::string* problem) {
  close(false);
  entries->clear();
  // SQLite opens the journal files by name beside the database, so they are checked as well.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    if (isSymlink(path + suffix)) {
      *problem = path + suffix + " is a symbolic link";
      return OpenResult::Refused;
    }
  }
  // SQLITE_OPEN_NOMUTEX turns off the connection's own locking, so two threads must not use one
  // store at the same time.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    *problem = error(rc);
    // A failed open usually still yields a handle, which has to be released after its message is
    // read.
    close(false);
    return OpenResult::Refused;
  }
  sqlite3_extended_result_codes(db_, 1);
  // One process uses a store; another one (a tool, a test reading it) only
  // briefly, so waiting for its lock beats failing.
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  OpenResult result = configure(problem);
  if (result == OpenResult::Ok) result = readEntries(entries, problem);
  // Comes last because the statements name tables that configure may only just have created.
  if (result == OpenResult::Ok && !prepare(problem)) result = OpenResult::Refused;
  if (result != OpenResult::Ok) {
    entries->clear();
    close(false);
  }
  return result;
}

// Journal mode, sync level and checkpoints; checks the file and makes the
// schema of a new store.
SettingsStore::OpenResult SettingsStore::configure(std::string* problem) {
  auto fail = [&](int rc) {
    *problem = error(rc);
    return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Refused;
  };
  // Reading a row back from each pragma: a statement that cannot read the
  // file fails here, with the reason.
  auto query = [&](const char* sql, std::string* text, int* rcOut) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        *text = t ? reinterpret_cast<const char*>(t) : "";
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        // A statement without rows also succeeds and leaves *text as it was.
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
    *rcOut = rc;
    return rc == SQLITE_OK;
  };
  // Nothing is written before the file proves to be a store or empty.
  std::string text;
  int rc = SQLITE_OK;
  // A sound file gives the single row "ok"; otherwise the first row read here describes a problem.
  if (!query("PRAGMA quick_check", &text, &rc)) return fail(rc);
  if (text != "ok") {
    *problem = "check failed: " + text;
    return OpenResult::Corrupt;
  }
  if (!query("SELECT count(*) FROM sqlite_schema", &text, &rc)) return fail(rc);
  const bool empty = text == "0";
  if (!empty) {
    if (!query("PRAGMA application_id", &text, &rc)) return fail(rc);
    // An intact database of another program ends here too, and is reported as corrupt instead of
    // being written to.
    if (text != std::to_string(kApplicationId)) {
      *problem = "not a settings store (application id " + text + ")";
      return OpenResult::Corrupt;
    }
  }
  // A new store holds nothing worth a sync until its first commit, so it
  // is made without one.
  rc = sqlite3_exec(db_, empty ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL", nullptr,
                    nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  if (!query("PRAGMA journal_mode=WAL", &text, &rc)) return fail(rc);
  // SQLite answers with the mode in force, which may differ from the requested one without any
  // error.
  if (text != "wal") {
    *problem = "no write-ahead journal (journal mode " + text + ")";
    return OpenResult::Refused;
  }
  // Checkpoints are started by runTransaction instead. This call must precede the next: both use
  // the connection's single WAL hook, and the later one wins.
  sqlite3_wal_autocheckpoint(db_, 0);
  sqlite3_wal_hook(db_, &SettingsStore::onWalCommit, this);
  if (!empty) return OpenResult::Ok;
  // Tables and application id are committed together, so an interrupted creation leaves an empty
  // database, not a half-made one. The sync level follows COMMIT because it cannot change inside a
  // transaction.
  const std::string create = std::string("BEGIN IMMEDIATE;") + kSchema +
                             "PRAGMA application_id=" + std::to_string(kApplicationId) +
                             ";COMMIT;PRAGMA synchronous=NORMAL;";
  rc = sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return OpenResult::Ok;
  // The message is taken before ROLLBACK can replace it.
  const OpenResult result = fail(rc);
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return result;
}

SettingsStore::OpenResult SettingsStore::readEntries(Entries* entries, std::string* problem) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM settings", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    // Our own database always has this table and these columns.
    *problem = "not a settings store: " + error(rc);
    return OpenResult::Corrupt;
  }
  OpenResult result = OpenResult::Ok;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const std::string kind = columnBytes(stmt, 1);
    Entry entry;
    entry.kind = kind.size() == 1 ? kind[0] : '?';
    entry.text = columnBytes(stmt, 2);
    // One bad row rejects the whole file; open then clears the rows already read.
    if (kind.size() != 1 || !settings_text::validForKind(entry.kind, entry.text)) {
      *problem = "a value does not fit its kind";
      result = OpenResult::Corrupt;
      break;
    }
    entries->emplace(columnBytes(stmt, 0), std::move(entry));
  }
  // After the break rc is still SQLITE_ROW, so testing result first keeps the bad row's message.
  if (result == OpenResult::Ok && rc != SQLITE_DONE) {
    *problem = error(rc);
    result = isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Refused;
  }
  sqlite3_finalize(stmt);
  return result;
}

bool SettingsStore::prepare(std::string* problem) {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)"},
      {&insertNew_, "INSERT OR IGNORE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)"},
      {&erase_, "DELETE FROM settings WHERE key = ?1"},
      {&mark_, "INSERT OR REPLACE INTO store_marks(name, value) VALUES(?1, ?2)"},
      {&findMark_, "SELECT 1 FROM store_marks WHERE name = ?1"},
  };
  // If one fails, close finalizes those already prepared.
  for (const auto& s : statements) {
    const int rc =
        sqlite3_prepare_v3(db_, s.second, -1, SQLITE_PREPARE_PERSISTENT, s.first, nullptr);
    if (rc != SQLITE_OK) {
      *problem = error(rc);
      return false;
    }
  }
  return true;
}

// Steps a statement to its end and resets it.
bool SettingsStore::run(sqlite3_stmt* stmt, std::string* problem) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  // Without the reset a statement could hold its lock. Clearing the bindings drops the unowned
  // pointers set by bindBytes.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc == SQLITE_DONE) return true;
  *problem = error(rc);
  return false;
}

bool SettingsStore::runTransaction(const std::vector<Change>& changes, sqlite3_stmt* insert,
                                   const std::string* marker, std::string* problem) {
  if (!db_) {
    *problem = "the store is not open";
    return false;
  }
  // BEGIN IMMEDIATE takes the write lock at once, so waiting for another process happens here and
  // not midway through the batch.
  bool ok = run(begin_, problem);
  for (size_t i = 0; ok && i < changes.size(); ++i) {
    const Change& c = changes[i];
    sqlite3_stmt* stmt = c.second ? insert : erase_;
    bindBytes(stmt, 1, *c.first);
    if (c.second) {
      const char kind[1] = {c.second->kind};
      // kind is gone before the statement runs, so SQLite must copy it; the key and text belong to
      // the caller and outlive the step.
      sqlite3_bind_text(stmt, 2, kind, 1, SQLITE_TRANSIENT);
      bindBytes(stmt, 3, c.second->text);
    }
    ok = run(stmt, problem);
  }
  if (ok && marker) {
    bindBytes(mark_, 1, *marker);
    // The marker's value is the number of keys offered, counting those that INSERT OR IGNORE
    // skipped.
    sqlite3_bind_int64(mark_, 2, static_cast<sqlite3_int64>(changes.size()));
    ok = run(mark_, problem);
  }
  if (ok) ok = run(commit_, problem);
  if (!ok) {
    std::string ignored;
    // After a failed BEGIN, or an error on which SQLite rolled back by itself, no transaction is
    // open and ROLLBACK would fail. *problem keeps the first error.
    if (!sqlite3_get_autocommit(db_)) run(rollback_, &ignored);
    return false;
  }
  // The commit already stands, so the checkpoint's result is not reported. PASSIVE copies what it
  // can without waiting for other connections.
  if (walPages_ >= kWalPageLimit)
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return true;
}

bool SettingsStore::write(const std::vector<Change>& changes, std::string* problem) {
  return runTransaction(changes, upsert_, nullptr, problem);
}

bool SettingsStore::import(const Entries& entries, const std::string& marker,
                           std::string* problem) {
  std::vector<Change> changes;
  changes.reserve(entries.size());
  for (const auto& e : entries) changes.emplace_back(&e.first, &e.second);
  return runTransaction(changes, insertNew_, &marker, problem);
}

bool SettingsStore::hasMarker(const std::string& marker) const {
  if (!db_) return false;
  bindBytes(findMark_, 1, marker);
  const bool found = sqlite3_step(findMark_) == SQLITE_ROW;
  // The step stopped on its row, so the reset is what ends the read.
  sqlite3_reset(findMark_);
  sqlite3_clear_bindings(findMark_);
  return found;
}

bool SettingsStore::checkpoint(std::string* problem) {
  if (!db_) return true;
  // TRUNCATE copies the whole journal into the database, syncs it and cuts the journal to zero
  // length.
  const int rc =
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    *problem = error(rc);
    return false;
  }
  walPages_ = 0;
  return true;
}

void SettingsStore::close(bool checkpoint) {
  if (!db_) return;
  for (sqlite3_stmt** s :
       {&begin_, &commit_, &rollback_, &upsert_, &insertNew_, &erase_, &mark_, &findMark_}) {
    // Finalizing null does nothing, so a partly prepared store can be closed too. A statement left
    // open would keep the connection alive past sqlite3_close_v2.
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  // The last connection to close normally checkpoints and deletes the journal; this leaves it for
  // the next open to read.
  if (!checkpoint) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close_v2(db_);
  db_ = nullptr;
  walPages_ = 0;
}

int SettingsStore::onWalCommit(void* self, sqlite3*, const char*, int pages) {
  // pages is the journal's total length after the commit, so it is assigned, not added.
  static_cast<SettingsStore*>(self)->walPages_ = pages;
  return SQLITE_OK;
}

}  // namespace kite
