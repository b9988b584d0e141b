/*
 * Turns short resource names into full paths, reads whole files, parses XML property lists into
 * Value trees, and replaces files on disk in one step. A plist read goes from name look-up through
 * readWhole to parsePlist, which hands the XML tree to the recursive PlistReader; an error at any
 * stage is logged and ends as an empty container. The look-up settings and the writable path are
 * shared state under mutex_, and file access happens with the lock released. Set the resource root
 * and the search and resolution directories before asking for files, since each look-up works from
 * their current values.
 */
#include "kite/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "kite/Log.h"

namespace kite {
namespace {

// An empty string stays empty, because adding a slash would turn "no directory" into "/", the root
// of the file system.
std::string withSlash(const std::string& dir) {
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + '/';
}

// stat follows symbolic links, so a link to a regular file counts as one. A failed stat, for
// whatever reason, reads as "not there".
bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The result has to be something open() accepts, which is why a bare name gives "." and not an
// empty string: "save/a.txt" gives "save", "a.txt" gives ".", "/a.txt" gives "/".
std::string parentDirectory(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// write() may take only part of the buffer, so the loop moves on by what was accepted until
// nothing is left. On false, errno still holds the cause from write(), and the caller reads it. A
// size of 0 succeeds without a call, which yields an empty file.
bool writeAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A signal arrived before anything was written; the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The rename is only durable once the directory entry itself is synced.
bool syncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Opens `path` for writing as a new file; -1 with `problem` set on failure.
int createAfresh(const std::string& path, std::string* problem) {
  // ENOENT is the usual case: no earlier write left a file behind.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    *problem = "cannot remove the stale " + path + ": " + std::strerror(errno);
    return -1;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) *problem = "cannot write " + path + ": " + std::strerror(errno);
  return fd;
}

// --- base64 (for <data>) ---

int base64Digit(unsigned char c) {
  // The values follow the standard base64 alphabet: 'A' is 0, 'a' is 26, '0' is 52. -1 marks a
  // character outside it.
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Whitespace is skipped (lists wrap long data); padding ends the data.
bool decodeBase64(const char* text, std::string* out) {
  // Only the low `count` bits of `bits` are still waiting for output; older bits above them are
  // shifted out of the top and masked off below. For "QQ==" the two digits of value 16 give 12
  // bits: the upper 8 are 0x41, 'A', and the last 4 are dropped.
  unsigned bits = 0;
  int count = 0;
  bool padded = false;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '=') {
      padded = true;
      continue;
    }
    const int digit = base64Digit(c);
    // Once a '=' was seen, only more '=' or whitespace may follow; a digit after it makes the
    // whole text invalid.
    if (digit < 0 || padded) return false;
    bits = (bits << 6) | static_cast<unsigned>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out->push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return true;
}

// --- property list reading ---

class PlistReader {
 public:
  // On failure `error` says what was wrong and where. `depth` counts the
  // containers around `node`; the walk is recursive, so it is bounded.
  bool read(const pugi::xml_node& node, Value* out, int depth = 0) {
    // Containers come back here through readDict and readArray with depth + 1, while scalars end
    // the recursion. `out` is assigned only on success, so a failed read leaves it as it was.
    const std::string tag = node.name();
    if (tag == "dict" || tag == "array") {
      // The root is at depth 0, so exactly kMaxPlistDepth nested containers pass. With a limit of
      // 2, an array in a dict is accepted and a further container inside that array is refused.
      if (depth >= FileUtils::kMaxPlistDepth)
        return fail("nested more than " + std::to_string(FileUtils::kMaxPlistDepth) + " levels",
                    node);
      return tag == "dict" ? readDict(node, out, depth + 1) : readArray(node, out, depth + 1);
    }
    if (tag == "string" || tag == "date") {
      *out = Value(text(node));
      return true;
    }
    if (tag == "integer") return readInteger(node, out);
    if (tag == "real") return readReal(node, out);
    if (tag == "true" || tag == "false") {
      *out = Value(tag == "true");
      return true;
    }
    if (tag == "data") {
      std::string bytes;
      // The decoded bytes are held in a string Value, the same kind that <string> and <date>
      // produce, so the result does not show which element it came from.
      if (!decodeBase64(text(node).c_str(), &bytes)) return fail("bad base64 in <data>", node);
      *out = Value(std::move(bytes));
      return true;
    }
    return fail("unknown element <" + tag + ">", node);
  }

  std::string error;

 private:
  // Joins all direct text and CDATA pieces, since a comment or a CDATA section splits an element's
  // text into several nodes. Text inside child elements is not included.
  static std::string text(const pugi::xml_node& node) {
    std::string out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    return out;
  }

  static bool isBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
  }

  // Returns false so that callers can write `return fail(...)`. Outer levels just pass the false
  // on, so the message of the innermost failure is the one that survives.
  bool fail(const std::string& what, const pugi::xml_node& node) {
    error = what + " at offset " + std::to_string(node.offset_debug());
    return false;
  }

  // Keys and values are siblings in the XML, so each step consumes two elements. The map is built
  // locally and moved to `out` at the end, so a failure half way through hands over nothing.
  bool readDict(const pugi::xml_node& node, Value* out, int depth) {
    ValueMap map;
    for (pugi::xml_node key = node.first_child(); key; key = key.next_sibling()) {
      // Whitespace between elements is kept as text nodes by the parse flags, and comments may
      // also stand here; neither is an entry.
      if (key.type() != pugi::node_element) continue;
      if (std::strcmp(key.name(), "key") != 0) return fail("expected <key> in <dict>", key);
      pugi::xml_node value = key.next_sibling();
      while (value && value.type() != pugi::node_element) value = value.next_sibling();
      if (!value) return fail("<key> without a value", key);
      // The value is read straight into its map slot. A repeated key reaches the same slot again,
      // so the last one wins.
      if (!read(value, &map[text(key)], depth)) return false;
      // Continues from the value; the loop's next_sibling() then steps to the following key.
      key = value;
    }
    *out = Value(std::move(map));
    return true;
  }

  bool readArray(const pugi::xml_node& node, Value* out, int depth) {
    ValueVector items;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      // The slot is added first so that the element can be read in place. The pointer to it is
      // used only during this read, before the next emplace_back can move the items.
      items.emplace_back();
      if (!read(c, &items.back(), depth)) return false;
    }
    *out = Value(std::move(items));
    return true;
  }

  // Integers beyond the int range are kept exactly as far as a double can.
  bool readInteger(const pugi::xml_node& node, Value* out) {
    const std::string s = text(node);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // Refuses text without digits, trailing characters other than whitespace, and values outside
    // 64 bits: "12 " gives 12, "12px" fails. A value such as 3000000000 passes and becomes a
    // double, as it is above INT_MAX.
    if (end == s.c_str() || !isBlank(end) || errno == ERANGE)
      return fail("bad <integer> '" + s + "'", node);
    *out =
        (v >= INT_MIN && v <= INT_MAX) ? Value(static_cast<int>(v)) : Value(static_cast<double>(v));
    return true;
  }

  bool readReal(const pugi::xml_node& node, Value* out) {
    const std::string s = text(node);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || !isBlank(end)) return fail("bad <real> '" + s + "'", node);
    *out = Value(v);
    return true;
  }
};

// The root value of a list: the one element inside <plist>, or a bare
// <dict>/<array>. Null with a log line on any problem.
Value parsePlist(const std::string& xml, const std::string& source) {
  pugi::xml_document doc;
  // parse_ws_pcdata keeps text made only of whitespace, so a <string> holding two spaces does not
  // come back empty. The element loops have to skip such nodes in return.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  if (!parsed) {
    log("files: malformed plist %s: %s at offset %td", source.c_str(), parsed.description(),
        static_cast<std::ptrdiff_t>(parsed.offset));
    return Value();
  }
  pugi::xml_node root = doc.document_element();
  if (root && std::strcmp(root.name(), "plist") == 0) {
    // The first child of <plist> may be whitespace or a comment, so the search goes on to the
    // first real element.
    root = root.first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
  }
  if (!root) {
    log("files: malformed plist %s: no root value", source.c_str());
    return Value();
  }
  PlistReader reader;
  Value value;
  if (!reader.read(root, &value)) {
    log("files: malformed plist %s: %s", source.c_str(), reader.error.c_str());
    return Value();
  }
  return value;
}

}  // namespace

FileUtils& FileUtils::shared() {
  // Created on first use, with thread-safe initialisation by the language, and never deleted, so
  // it can still be used while other static objects are being destroyed at exit.
  static FileUtils* instance = new FileUtils();
  return *instance;
}

void FileUtils::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  resourceRoot_.clear();
  searchPaths_.clear();
  resolutionDirs_.clear();
  writablePath_.clear();
}

// --- look-up ---

void FileUtils::setResourceRoot(const std::string& dir) {
  // Anchored to the working directory now, so that the full paths handed out
  // stay valid and are not resolved a second time under the root.
  std::string root = dir;
  if (!root.empty() && !isAbsolutePath(root)) {
    char cwd[PATH_MAX];
    // With the working directory "/app", "assets" becomes "/app/assets/". If getcwd fails, the
    // path stays relative.
    if (getcwd(cwd, sizeof cwd)) root = std::string(cwd) + "/" + root;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  resourceRoot_ = withSlash(root);
}

std::string FileUtils::getResourceRoot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resourceRoot_;
}

// The path is stored unresolved, so a relative one follows a later change of the resource root.
// Adding the slash first makes "img" and "img/" the same entry.
void FileUtils::addSearchPath(const std::string& path) {
  const std::string dir = withSlash(path);
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(searchPaths_.begin(), searchPaths_.end(), dir) == searchPaths_.end())
    searchPaths_.push_back(dir);
}

// Reads resourceRoot_ without locking: the caller must already hold mutex_, which a std::mutex
// does not allow to be taken twice by one thread.
std::string FileUtils::resolveSearchPath(const std::string& path) const {
  return isAbsolutePath(path) ? path : resourceRoot_ + path;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The root comes first and so takes precedence. Duplicates are compared after resolving: with
  // the root "/app/", the entries "img/" and "/app/img/" yield one path.
  std::vector<std::string> out{resourceRoot_};
  for (const auto& p : searchPaths_) {
    const std::string full = resolveSearchPath(p);
    if (std::find(out.begin(), out.end(), full) == out.end()) out.push_back(full);
  }
  return out;
}

void FileUtils::addResolutionDirectory(const std::string& dir) {
  const std::string d = withSlash(dir);
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(resolutionDirs_.begin(), resolutionDirs_.end(), d) == resolutionDirs_.end())
    resolutionDirs_.push_back(d);
}

std::vector<std::string> FileUtils::getResolutionDirectories() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resolutionDirs_;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return std::string();
  if (isAbsolutePath(name)) return isRegularFile(name) ? name : std::string();
  // Both lists are copies, so the file checks below run without the lock.
  const std::vector<std::string> paths = getSearchPaths();
  const std::vector<std::string> resolutions = getResolutionDirectories();
  // Search path order outranks resolution. With "/app/" and "/app/img/", the resolution directory
  // "hd/" and the name "a.png", the order is /app/hd/a.png, /app/a.png, /app/img/hd/a.png,
  // /app/img/a.png.
  for (const auto& dir : paths) {
    for (const auto& res : resolutions) {
      const std::string candidate = dir + res + name;
      if (isRegularFile(candidate)) return candidate;
    }
    const std::string candidate = dir + name;
    if (isRegularFile(candidate)) return candidate;
  }
  return std::string();
}

bool FileUtils::isFileExist(const std::string& name) const {
  return !fullPathForFilename(name).empty();
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Returns the reason a name taken from data is refused, or an empty string if it may be looked up.
std::string FileUtils::dataNameProblem(const std::string& name) {
  if (isAbsolutePath(name)) return "an absolute path";
  // A NUL ends the name for the system calls, so the checked name and the
  // opened one would differ.
  if (name.find('\0') != std::string::npos) return "a NUL byte";
  // Checks the name part by part, so "a/../b" is refused while "a..b" passes. The bound includes
  // name.size() so that an empty last part, as in "a/", is still a valid start for compare().
  for (size_t start = 0; start <= name.size();) {
    const size_t slash = std::min(name.find('/', start), name.size());
    if (name.compare(start, slash - start, "..") == 0) return "a '..' part";
    start = slash + 1;
  }
  return std::string();
}

// With `refusal` given, the caller gets the reason and nothing is logged. It is written only on a
// refusal, so an empty result with `refusal` unchanged means that the file was not found.
std::string FileUtils::fullPathForDataName(const std::string& name, std::string* refusal) const {
  const std::string problem = dataNameProblem(name);
  if (problem.empty()) return fullPathForFilename(name);
  if (refusal)
    *refusal = problem;
  else
    log("files: refused the file name '%s' from data: %s", name.c_str(), problem.c_str());
  return std::string();
}

bool FileUtils::isDataFileExist(const std::string& name, std::string* refusal) const {
  return !fullPathForDataName(name, refusal).empty();
}

// --- reading ---

bool FileUtils::readWhole(const std::string& fullPath, std::string* out) const {
  FILE* f = std::fopen(fullPath.c_str(), "rb");
  if (!f) {
    log("files: cannot open %s: %s", fullPath.c_str(), std::strerror(errno));
    return false;
  }
  // fread returns 0 both at the end and on an error, so ferror decides which it was. After an
  // error the part already read is cleared, so no caller mistakes it for the full file.
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) {
    log("files: error reading %s", fullPath.c_str());
    out->clear();
  }
  return ok;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
  const std::string text = getStringFromFile(name);
  return std::vector<unsigned char>(text.begin(), text.end());
}

// A missing file, an unreadable one and an empty one all give an empty string; of these only a
// failed open or read is logged.
std::string FileUtils::getStringFromFile(const std::string& name) const {
  const std::string path = fullPathForFilename(name);
  std::string out;
  if (!path.empty()) readWhole(path, &out);
  return out;
}

// --- property lists ---

std::string FileUtils::readPlistText(const std::string& name) const {
  // Each way to an empty text is logged once, here or in readWhole, so the callers return an empty
  // container without another message.
  const std::string path = fullPathForFilename(name);
  std::string text;
  if (path.empty())
    log("files: plist %s not found", name.c_str());
  else if (readWhole(path, &text) && text.empty())
    log("files: plist %s is empty", name.c_str());
  return text;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
  const std::string text = readPlistText(name);
  return text.empty() ? ValueMap() : valueMapFromPlistString(text, name);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const {
  const std::string text = readPlistText(name);
  return text.empty() ? ValueVector() : valueVectorFromPlistString(text, name);
}

ValueMap FileUtils::valueMapFromPlistString(const std::string& xml,
                                            const std::string& source) const {
  Value root = parsePlist(xml, source);
  // parsePlist has already logged the reason for a null value.
  if (root.isNull()) return ValueMap();
  if (root.type() != Value::Type::Map) {
    log("files: plist %s: root is not a dict", source.c_str());
    return ValueMap();
  }
  return std::move(root.asValueMap());
}

ValueVector FileUtils::valueVectorFromPlistString(const std::string& xml,
                                                  const std::string& source) const {
  Value root = parsePlist(xml, source);
  if (root.isNull()) return ValueVector();
  if (root.type() != Value::Type::Vector) {
    log("files: plist %s: root is not an array", source.c_str());
    return ValueVector();
  }
  return std::move(root.asValueVector());
}

// --- writing ---

void FileUtils::setWritablePath(const std::string& dir) {
  std::lock_guard<std::mutex> lock(mutex_);
  writablePath_ = withSlash(dir);
}

std::string FileUtils::getWritablePath() const {
  {
    // The inner block releases the lock before getcwd. The fallback is not stored, so it follows
    // later changes of the working directory.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!writablePath_.empty()) return writablePath_;
  }
  char cwd[PATH_MAX];
  return ::getcwd(cwd, sizeof cwd) ? withSlash(cwd) : std::string("./");
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) const {
  return writeBytesToFile(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data,
                                const std::string& path) const {
  return writeBytesToFile(data.data(), data.size(), path);
}

// One fixed temporary name per target, so a write killed half way leaves at
// most one stray file, which the next write removes. Whatever is found
// there (a stale file, or a link planted to redirect the write) is unlinked
// and the file is created afresh: O_EXCL never follows a link, and fails
// if something was put back in between.
bool FileUtils::writeBytesToFile(const void* data, size_t size, const std::string& path,
                                 std::string* error) const {
  std::string problem;
  // Such a path names no file: appending ".tmp" to "save/" would create "save/.tmp".
  if (path.empty() || path.back() == '/') {
    problem = "cannot write to '" + path + "': not a file name";
  } else {
    // The temporary file sits next to the target, so both are on one file system and rename can
    // replace the target in one step. Readers see either the old contents or the new.
    const std::string temp = path + ".tmp";
    const int fd = createAfresh(temp, &problem);
    if (fd >= 0) {
      int failure = 0;
      // The data must be on disk before the rename; otherwise a crash could leave the final name
      // pointing at incomplete contents.
      if (!writeAll(fd, static_cast<const unsigned char*>(data), size) || ::fsync(fd) != 0)
        failure = errno;
      // close() can report a late write error. An earlier failure is kept, since it is the real
      // cause.
      if (::close(fd) != 0 && failure == 0) failure = errno;
      if (failure != 0) {
        problem = "cannot write " + temp + ": " + std::strerror(failure);
        ::unlink(temp.c_str());
      } else if (::rename(temp.c_str(), path.c_str()) != 0) {
        problem = "cannot rename " + temp + " to " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
      } else if (!syncDirectory(parentDirectory(path))) {
        problem = "cannot sync the directory of " + path + ": " + std::strerror(errno);
      }
    }
  }
  if (problem.empty()) return true;
  if (error)
    *error = problem;
  else
    log("files: %s", problem.c_str());
  return false;
}

bool FileUtils::removeFile(const std::string& path) const {
  // A file that is already gone counts as removed.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  log("files: cannot remove %s: %s", path.c_str(), std::strerror(errno));
  return false;
}

bool FileUtils::createDirectory(const std::string& path) const {
  if (path.empty()) return false;
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Starting at pos + 1 skips a leading slash. "/a/b" gives "/a" and then, when no slash is
    // left, the whole path, which also ends the loop.
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty() || isDirectory(partial)) continue;
    // EEXIST is let through because someone else may have created the directory since the check.
    // If the name belongs to a plain file instead, the next mkdir or the final check catches it.
    if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
      log("files: cannot create directory %s: %s", partial.c_str(), std::strerror(errno));
      return false;
    }
  }
  if (!isDirectory(path)) {
    log("files: %s exists and is not a directory", path.c_str());
    return false;
  }
  return true;
}

}  // namespace kite
