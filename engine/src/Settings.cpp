#include "kite/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "kite/FileUtils.h"
#include "kite/Log.h"

namespace kite {
namespace {

const char kHeader[] = "kite-settings 1";

struct Entry {
  char kind = 's';  // b, i, f, d or s
  std::string text;
};

using Entries = std::map<std::string, Entry>;

// --- text of values ---

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The whole text must be the number: no blanks, nothing after it.
bool parseDouble(const std::string& text, double* out) {
  if (text.empty() || isBlank(text[0])) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  *out = v;
  return true;
}

bool parseInt(const std::string& text, int* out) {
  if (text.empty() || isBlank(text[0])) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX)
    return false;
  *out = static_cast<int>(v);
  return true;
}

bool parseBool(const std::string& text, bool* out) {
  if (text == "true" || text == "false") {
    *out = text == "true";
    return true;
  }
  return false;
}

int truncateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

std::string printNumber(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// A stored value must read back as the kind it was stored as.
bool validForKind(char kind, const std::string& text) {
  bool b;
  int i;
  double d;
  switch (kind) {
    case 'b':
      return parseBool(text, &b);
    case 'i':
      return parseInt(text, &i);
    case 'f':
    case 'd':
      return parseDouble(text, &d);
    case 's':
      return true;
    default:
      return false;
  }
}

// --- escaping ---

bool needsEscape(unsigned char c) { return c < 0x21 || c > 0x7E || c == '%'; }

void appendEscaped(const std::string& raw, std::string* out) {
  static const char hex[] = "0123456789ABCDEF";
  for (const char ch : raw) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (needsEscape(c)) {
      out->push_back('%');
      out->push_back(hex[c >> 4]);
      out->push_back(hex[c & 0xF]);
    } else {
      out->push_back(ch);
    }
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// False on a broken escape or a byte the writer would have escaped.
bool unescape(const std::string& field, std::string* out) {
  out->clear();
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c != '%') {
      if (needsEscape(static_cast<unsigned char>(c))) return false;
      out->push_back(c);
      continue;
    }
    if (i + 2 >= field.size()) return false;
    const int hi = hexValue(field[i + 1]);
    const int lo = hexValue(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

// --- the file ---

std::string serialize(const Entries& entries) {
  std::string out = kHeader;
  out += '\n';
  for (const auto& e : entries) {
    out += e.second.kind;
    out += ' ';
    appendEscaped(e.first, &out);
    out += ' ';
    appendEscaped(e.second.text, &out);
    out += '\n';
  }
  out += "end " + std::to_string(entries.size()) + '\n';
  return out;
}

// One entry line: "<kind> <key> <value>".
bool parseEntry(const std::string& line, Entries* entries, std::string* problem) {
  const size_t first = line.find(' ');
  const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  if (first != 1 || second == std::string::npos ||
      line.find(' ', second + 1) != std::string::npos) {
    *problem = "not <kind> <key> <value>";
    return false;
  }
  Entry entry;
  entry.kind = line[0];
  std::string key;
  if (!unescape(line.substr(2, second - 2), &key) ||
      !unescape(line.substr(second + 1), &entry.text)) {
    *problem = "bad escape";
    return false;
  }
  if (!validForKind(entry.kind, entry.text)) {
    *problem = "value does not fit its kind";
    return false;
  }
  if (!entries->emplace(std::move(key), std::move(entry)).second) {
    *problem = "repeated key";
    return false;
  }
  return true;
}

// False with `problem` set when the text is not a whole store file.
bool parseFile(const std::string& text, Entries* entries, std::string* problem) {
  if (text.empty() || text.back() != '\n') {
    *problem = "does not end with a line break";
    return false;
  }
  size_t pos = 0;
  size_t lineNumber = 0;
  bool ended = false;
  while (pos < text.size()) {
    const size_t eol = text.find('\n', pos);
    const std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNumber;
    if (ended) {
      *problem = "text after the end line";
    } else if (lineNumber == 1) {
      if (line == kHeader) continue;
      *problem = "bad header";
    } else if (line.compare(0, 4, "end ") == 0) {
      ended = true;
      if (line == "end " + std::to_string(entries->size())) continue;
      *problem = "end line does not match the entries";
    } else if (parseEntry(line, entries, problem)) {
      continue;
    }
    *problem = "line " + std::to_string(lineNumber) + ": " + *problem;
    return false;
  }
  if (!ended) {
    *problem = "no end line";
    return false;
  }
  return true;
}

bool pathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// "<file>.corrupt", or ".corrupt.N" with the first free N.
std::string corruptName(const std::string& path) {
  std::string name = path + ".corrupt";
  for (int n = 1; pathExists(name); ++n) name = path + ".corrupt." + std::to_string(n);
  return name;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readFile(const std::string& path, std::string* out, std::string* problem) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (errno == ENOENT) return ReadResult::Missing;
    *problem = std::strerror(errno);
    return ReadResult::Failed;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) *problem = "read error";
  return ok ? ReadResult::Ok : ReadResult::Failed;
}

}  // namespace

struct Settings::Impl {
  bool opened = false;
  std::string path;
  Entries entries;
  bool dirty = false;
  // Set when the file on disk could be neither read nor moved aside: then
  // saving would destroy it, so changes stay in memory only.
  bool keepOffDisk = false;
  bool saveFailureLogged = false;

  void open(const std::string& file) {
    if (opened && dirty) save();
    opened = true;
    path = file;
    entries.clear();
    dirty = false;
    keepOffDisk = false;
    saveFailureLogged = false;
    load();
  }

  void ensureOpen() {
    if (!opened) open(FileUtils::shared().getWritablePath() + kStoreFile);
  }

  void load() {
    std::string text;
    std::string problem;
    switch (readFile(path, &text, &problem)) {
      case ReadResult::Missing:
        return;
      case ReadResult::Failed:
        keepOffDisk = true;
        log("settings: cannot read %s (%s); changes will not be saved", path.c_str(),
            problem.c_str());
        return;
      case ReadResult::Ok:
        break;
    }
    if (parseFile(text, &entries, &problem)) return;
    entries.clear();
    setAside(problem);
  }

  void setAside(const std::string& problem) {
    const std::string aside = corruptName(path);
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
      log("settings: %s is corrupt (%s); moved to %s, starting empty", path.c_str(),
          problem.c_str(), aside.c_str());
      return;
    }
    keepOffDisk = true;
    log("settings: %s is corrupt (%s) and cannot be moved aside (%s); changes will not be saved",
        path.c_str(), problem.c_str(), std::strerror(errno));
  }

  bool save() {
    if (keepOffDisk) return false;
    const std::string text = serialize(entries);
    std::string error;
    if (!FileUtils::shared().writeBytesToFile(text.data(), text.size(), path, &error)) {
      if (!saveFailureLogged) log("settings: cannot save %s: %s", path.c_str(), error.c_str());
      saveFailureLogged = true;
      return false;
    }
    dirty = false;
    saveFailureLogged = false;
    return true;
  }

  const Entry* find(const std::string& key) {
    ensureOpen();
    const auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
  }

  void set(const std::string& key, char kind, std::string text) {
    ensureOpen();
    auto it = entries.lower_bound(key);
    if (it == entries.end() || it->first != key)
      it = entries.emplace_hint(it, key, Entry());
    else if (it->second.kind == kind && it->second.text == text)
      return;
    it->second.kind = kind;
    it->second.text = std::move(text);
    dirty = true;
  }
};

Settings& Settings::shared() {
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
  if (parseInt(e->text, &i)) return i;
  if (parseBool(e->text, &b)) return b ? 1 : 0;
  return parseDouble(e->text, &d) ? truncateToInt(d) : def;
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
  impl_->set(key, 'f', printNumber("%.9g", value));
}

void Settings::setDoubleForKey(const std::string& key, double value) {
  impl_->set(key, 'd', printNumber("%.17g", value));
}

void Settings::setStringForKey(const std::string& key, const std::string& value) {
  impl_->set(key, 's', value);
}

void Settings::removeKey(const std::string& key) {
  impl_->ensureOpen();
  if (impl_->entries.erase(key) > 0) impl_->dirty = true;
}

bool Settings::flush() {
  if (!impl_->opened) return true;
  return !impl_->dirty || impl_->save();
}

void Settings::saveIfDirty() {
  if (impl_->opened && impl_->dirty) impl_->save();
}

void Settings::close() {
  flush();
  reset();
}

void Settings::reset() { impl_ = std::make_unique<Impl>(); }

}  // namespace kite
