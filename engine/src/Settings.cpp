/*
 * Holds typed settings in memory and saves changes to a SettingsStore database. Getters and
 * setters work on the entries map, opening the default file at first use; a real change also notes
 * its key in changed, and a save writes the noted keys as one batch. Opening sets a corrupt
 * database aside and starts a new one, then imports the old settings file. If no store can be
 * opened, the map goes on working without saving. Values are kept as text with a kind letter, so a
 * getter can read what a setter of another type stored.
 */
#include "kite/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "SettingsStore.h"
#include "SettingsText.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"

namespace kite {
namespace {

using settings_text::Entries;
using settings_text::Entry;
using settings_text::parseBool;
using settings_text::parseDouble;
using settings_text::parseInt;

// The marker row of a finished import of the old file.
const std::string kImportMarker = std::string("imported ") + Settings::kLegacyStoreFile;

// lstat looks at the name itself, so even a symbolic link to nothing counts as existing.
bool pathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// "<file>.corrupt", or ".corrupt.N" with the first free N (free for the
// database and its -wal and -shm files alike).
std::string corruptName(const std::string& path) {
  auto taken = [](const std::string& name) {
    return pathExists(name) || pathExists(name + "-wal") || pathExists(name + "-shm");
  };
  std::string name = path + ".corrupt";
  for (int n = 1; taken(name); ++n) name = path + ".corrupt." + std::to_string(n);
  return name;
}

// Keeps the slash so that a file name can be appended: "a/b.db" gives "a/", and a bare "b.db"
// gives an empty string.
std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

enum class ReadResult { Ok, Missing, Failed };

// Never through a symbolic link.
ReadResult readFile(const std::string& path, std::string* out, std::string* problem) {
  // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    *problem = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
    return ReadResult::Failed;
  }
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
  // read gives 0 at the end of the file and -1 on an error, when *out holds only the part read so
  // far.
  const bool ok = n == 0;
  // errno is read before close, which may change it.
  if (!ok) *problem = std::strerror(errno);
  ::close(fd);
  return ok ? ReadResult::Ok : ReadResult::Failed;
}

}  // namespace

// The state behind Settings. A key in changed that is missing from entries stands for a removal.
struct Settings::Impl {
  bool opened = false;
  std::string path;
  Entries entries;
  // Keys set or removed since the last save.
  std::set<std::string> changed;
  SettingsStore store;  // closed while the run goes on in memory
  // Keeps a series of failing saves to one log line; a successful save or a new open allows the
  // next.
  bool saveFailureLogged = false;

  void open(const std::string& file) {
    if (opened) {
      // The pending keys belong to the old file, so they are written before path and the maps are
      // replaced.
      save();
      store.close(true);
    }
    // Means that a path was chosen, not that the database opened. It stays true after a failure,
    // so ensureOpen does not try again at each access.
    opened = true;
    path = file;
    entries.clear();
    changed.clear();
    saveFailureLogged = false;
    // The import needs an open store and the loaded entries, since stored keys win over imported
    // ones.
    openStore();
    importLegacy();
  }

  void ensureOpen() {
    if (!opened) open(FileUtils::shared().getWritablePath() + kStoreFile);
  }

  void openStore() {
    std::string problem;
    switch (store.open(path, &entries, &problem)) {
      case SettingsStore::OpenResult::Ok:
        return;
      case SettingsStore::OpenResult::Refused:
        log("settings: cannot open %s (%s); changes will not be saved", path.c_str(),
            problem.c_str());
        return;
      case SettingsStore::OpenResult::Corrupt:
        break;
    }
    // Only a corrupt file is moved; a refused one stays where it is. Once the name is free, the
    // second open creates a new database there.
    if (!setAside(path, problem, true)) return;
    std::string again;
    if (store.open(path, &entries, &again) != SettingsStore::OpenResult::Ok)
      log("settings: cannot open %s (%s); changes will not be saved", path.c_str(), again.c_str());
  }

  // Moves a corrupt file (with its -wal and -shm files for a database) to
  // the first free ".corrupt" name; one log line either way.
  static bool setAside(const std::string& file, const std::string& problem, bool withJournal) {
    const std::string aside = corruptName(file);
    bool moved = std::rename(file.c_str(), aside.c_str()) == 0;
    // errno is kept at once, because the calls in the loop may overwrite it.
    int error = moved ? 0 : errno;
    for (const char* suffix : {"-wal", "-shm"}) {
      const std::string part = file + suffix;
      if (!moved || !withJournal || !pathExists(part)) continue;
      if (std::rename(part.c_str(), (aside + suffix).c_str()) != 0) {
        // A journal left behind would lie beside a new database of the same name, so this counts
        // as failure and openStore makes none.
        moved = false;
        error = errno;
      }
    }
    if (moved) {
      log("settings: %s is corrupt (%s); moved to %s, starting empty", file.c_str(),
          problem.c_str(), aside.c_str());
      return true;
    }
    log("settings: %s is corrupt (%s) and cannot be moved aside (%s); changes will not be saved",
        file.c_str(), problem.c_str(), std::strerror(error));
    return false;
  }

  // The old file next to the database, once: its entries and the marker in
  // one transaction, then the file is renamed. Keys already in the database
  // keep their stored values.
  void importLegacy() {
    const std::string legacy = directoryOf(path) + kLegacyStoreFile;
    if (legacy == path || !store.isOpen() || !pathExists(legacy)) return;
    const std::string done = legacy + kImportedSuffix;
    // The import was committed earlier but the file kept its name. Only the rename is repeated; a
    // second import would bring back keys removed since.
    if (store.hasMarker(kImportMarker)) {
      renameImported(legacy, done);
      return;
    }
    std::string text;
    std::string problem;
    if (readFile(legacy, &text, &problem) != ReadResult::Ok) {
      log("settings: cannot read %s (%s); not imported", legacy.c_str(), problem.c_str());
      return;
    }
    Entries imported;
    if (!settings_text::parseLegacyFile(text, &imported, &problem)) {
      setAside(legacy, problem, false);
      return;
    }
    if (!store.import(imported, kImportMarker, &problem)) {
      log("settings: cannot import %s: %s", legacy.c_str(), problem.c_str());
      return;
    }
    // insert skips keys already present, the same rule the store applied, so map and database
    // agree. These keys are committed, so they do not go into changed.
    for (auto& e : imported) entries.insert(std::move(e));
    log("settings: imported %zu keys from %s", imported.size(), legacy.c_str());
    // Synced before the rename, which a power cut could keep while losing
    // an unsynced commit.
    if (!store.checkpoint(&problem)) {
      log("settings: cannot checkpoint %s: %s", path.c_str(), problem.c_str());
      // The file keeps its name here, so the next open looks at the marker again and either
      // finishes the rename or repeats the import.
      return;
    }
    renameImported(legacy, done);
  }

  static void renameImported(const std::string& legacy, const std::string& done) {
    if (std::rename(legacy.c_str(), done.c_str()) != 0)
      log("settings: cannot rename %s to %s (%s)", legacy.c_str(), done.c_str(),
          std::strerror(errno));
  }

  bool save() {
    if (changed.empty()) return true;
    // The keys stay in changed, and the values stay readable in memory.
    if (!store.isOpen()) return false;
    std::vector<SettingsStore::Change> changes;
    changes.reserve(changed.size());
    for (const std::string& key : changed) {
      const auto it = entries.find(key);
      // A null entry asks the store to delete the key. Both pointers lead into changed and
      // entries, so neither may be altered until write returns.
      changes.emplace_back(&key, it == entries.end() ? nullptr : &it->second);
    }
    std::string problem;
    if (!store.write(changes, &problem)) {
      if (!saveFailureLogged) log("settings: cannot save %s: %s", path.c_str(), problem.c_str());
      saveFailureLogged = true;
      // changed is kept, so the next save tries the same keys again.
      return false;
    }
    changed.clear();
    saveFailureLogged = false;
    return true;
  }

  // The pointer leads into the map and holds only until the key is removed or the settings are
  // reopened or reset.
  const Entry* find(const std::string& key) {
    ensureOpen();
    const auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
  }

  void set(const std::string& key, char kind, std::string text) {
    ensureOpen();
    // Finds the key, or the place where it belongs, in one search. Setting the same kind and text
    // again returns early and causes no write.
    auto it = entries.lower_bound(key);
    if (it == entries.end() || it->first != key)
      it = entries.emplace_hint(it, key, Entry());
    else if (it->second.kind == kind && it->second.text == text)
      return;
    it->second.kind = kind;
    it->second.text = std::move(text);
    changed.insert(key);
  }

  void remove(const std::string& key) {
    ensureOpen();
    // Removing an absent key leaves nothing to save. A key set and removed between two saves is
    // still noted, and its delete then matches no row.
    if (entries.erase(key) > 0) changed.insert(key);
  }
};

Settings& Settings::shared() {
  // Never destroyed, so exiting saves nothing by itself; pending changes need flush, saveIfDirty,
  // close or another open.
  static Settings* instance = new Settings();
  return *instance;
}

Settings::Settings() : impl_(std::make_unique<Impl>()) {}
Settings::~Settings() = default;

void Settings::open(const std::string& path) { impl_->open(path); }

std::string Settings::getPath() const { return impl_->opened ? impl_->path : std::string(); }

bool Settings::getBoolForKey(const std::string& key, bool def) const {
  const Entry* e = impl_->find(key);
  if (!e) return def;
  // The text decides, not the stored kind: first as a bool, then as a number, where anything but 0
  // is true. Text that is neither gives def.
  bool b;
  double d;
  if (parseBool(e->text, &b)) return b;
  return parseDouble(e->text, &d) ? d != 0 : def;
}

int Settings::getIntegerForKey(const std::string& key, int def) const {
  const Entry* e = impl_->find(key);
  if (!e) return def;
  int i;
  bool b;
  double d;
  // Tried before the double, so whole numbers are not routed through truncation. A stored "true"
  // reads as 1.
  if (parseInt(e->text, &i)) return i;
  if (parseBool(e->text, &b)) return b ? 1 : 0;
  return parseDouble(e->text, &d) ? settings_text::truncateToInt(d) : def;
}

float Settings::getFloatForKey(const std::string& key, float def) const {
  const Entry* e = impl_->find(key);
  if (!e) return def;
  bool b;
  double d;
  if (parseBool(e->text, &b)) return b ? 1.0f : 0.0f;
  return parseDouble(e->text, &d) ? static_cast<float>(d) : def;
}

double Settings::getDoubleForKey(const std::string& key, double def) const {
  const Entry* e = impl_->find(key);
  if (!e) return def;
  bool b;
  double d;
  if (parseBool(e->text, &b)) return b ? 1.0 : 0.0;
  return parseDouble(e->text, &d) ? d : def;
}

std::string Settings::getStringForKey(const std::string& key, const std::string& def) const {
  const Entry* e = impl_->find(key);
  return e ? e->text : def;
}

bool Settings::hasKey(const std::string& key) const { return impl_->find(key) != nullptr; }

void Settings::setBoolForKey(const std::string& key, bool value) {
  impl_->set(key, 'b', value ? "true" : "false");
}

void Settings::setIntegerForKey(const std::string& key, int value) {
  impl_->set(key, 'i', std::to_string(value));
}

void Settings::setFloatForKey(const std::string& key, float value) {
  // Nine significant digits bring back any finite float exactly, as 17 do for a double: 0.1f is
  // stored as 0.100000001.
  impl_->set(key, 'f', settings_text::printNumber("%.9g", value));
}

void Settings::setDoubleForKey(const std::string& key, double value) {
  impl_->set(key, 'd', settings_text::printNumber("%.17g", value));
}

void Settings::setStringForKey(const std::string& key, const std::string& value) {
  impl_->set(key, 's', value);
}

void Settings::removeKey(const std::string& key) { impl_->remove(key); }

std::string Settings::dump() const {
  impl_->ensureOpen();
  std::string out;
  for (const auto& e : impl_->entries) {
    out += settings_text::kindName(e.second.kind);
    out += ' ';
    settings_text::appendEscaped(e.first, &out);
    out += ' ';
    settings_text::appendEscaped(e.second.text, &out);
    out += '\n';
  }
  return out;
}

// Before the first open there is nothing to save, and flush does not open the file for it.
bool Settings::flush() { return !impl_->opened || impl_->save(); }

void Settings::saveIfDirty() {
  if (impl_->opened && !impl_->changed.empty()) impl_->save();
}

bool Settings::checkpoint() {
  std::string problem;
  // Covers committed changes only; those still in changed need a flush first.
  if (impl_->store.checkpoint(&problem)) return true;
  log("settings: cannot checkpoint %s: %s", impl_->path.c_str(), problem.c_str());
  return false;
}

void Settings::close() {
  flush();
  impl_->store.close(true);
  // The fresh Impl is unopened, so the next access opens the default file, whatever path was used
  // before.
  reset();
}

void Settings::reset() { impl_ = std::make_unique<Impl>(); }

}  // namespace kite
