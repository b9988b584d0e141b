// FileUtils: finding resources through the search paths, reading files and
// XML property lists, and writing files durably in the writable directory.
//
// Look-up order for a relative name: for each search path in order (the
// resource root is always the first), each resolution directory inside it
// in the order added, then the search path itself; the first existing file
// wins. There is no look-up cache, so files created later are found.
//
// Two kinds of name:
// - a path the code built (the writable directory, host options, a full
//   path handed out here): fullPathForFilename() and the readers below take
//   it as it stands, absolute or relative;
// - a name that comes from data (a scene file's embedded files, images and
//   fonts, particle files and their textures, property lists named by a
//   document): fullPathForDataName() and isDataFileExist() resolve it only
//   inside the search paths. An absolute name, a ".." part or a NUL byte is
//   refused with one log line (see dataNameProblem()).
//
// Plain misses are not logged here (the caller knows what the file was
// for and logs it); property-list readers log a missing or malformed file.
// It does not watch files, decode images or write property lists.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "kite/Value.h"

namespace kite {

class FileUtils {
 public:
  static FileUtils& shared();
  // Forgets the root, search paths, resolution directories and writable path.
  void reset();

  // --- look-up ---
  // Directory names are kept with a trailing '/'.
  void setResourceRoot(const std::string& dir);
  std::string getResourceRoot() const;
  // Appends; a relative path is taken under the resource root (resolved at
  // look-up time, so the root may be set after). Repeats are ignored.
  void addSearchPath(const std::string& path);
  // Full paths, the resource root first.
  std::vector<std::string> getSearchPaths() const;
  // Appends a directory tried inside every search path before the path itself.
  void addResolutionDirectory(const std::string& dir);
  std::vector<std::string> getResolutionDirectories() const;

  // The full path of the first existing regular file, or "" when none.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const;
  static bool isAbsolutePath(const std::string& path);

  // --- names from data ---
  // Why `name` may not be used as a data name ("an absolute path", "a '..'
  // part", "a NUL byte"), or "" when it may.
  static std::string dataNameProblem(const std::string& name);
  // As fullPathForFilename() for a name from data; "" when it is refused or
  // missing. A refusal is logged, or, with `refusal`, described there (for
  // a caller that reports it in its own terms).
  std::string fullPathForDataName(const std::string& name, std::string* refusal = nullptr) const;
  bool isDataFileExist(const std::string& name, std::string* refusal = nullptr) const;

  // --- reading (names go through the look-up) ---
  // Empty when missing; a file that exists but cannot be read is logged.
  std::vector<unsigned char> getDataFromFile(const std::string& name) const;
  std::string getStringFromFile(const std::string& name) const;

  // --- property lists (XML): dict, array, string, integer, real, true,
  // false, date (kept as its text), data (base64, decoded to a string).
  // A missing or malformed list, a root of the other kind, or dicts and
  // arrays nested more than kMaxPlistDepth levels, reads empty with one log
  // line naming the file and the problem.
  static constexpr int kMaxPlistDepth = 64;
  ValueMap getValueMapFromFile(const std::string& name) const;
  ValueVector getValueVectorFromFile(const std::string& name) const;
  // The same from text in memory; `source` names it in log lines.
  ValueMap valueMapFromPlistString(const std::string& xml,
                                   const std::string& source = "<memory>") const;
  ValueVector valueVectorFromPlistString(const std::string& xml,
                                         const std::string& source = "<memory>") const;

  // --- writing (paths as given: absolute, or relative to the working dir) ---
  // Kept with a trailing '/'; until set, the working directory.
  void setWritablePath(const std::string& dir);
  std::string getWritablePath() const;
  // Atomic and durable: a temporary file beside the target is written and
  // synced, renamed over it, and the directory synced. A failure leaves the
  // old file whole, logs, and returns false.
  bool writeStringToFile(const std::string& data, const std::string& path) const;
  bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;
  // With `error`, a failure is described there instead of logged (for a
  // caller that retries and logs once).
  bool writeBytesToFile(const void* data, size_t size, const std::string& path,
                        std::string* error = nullptr) const;
  // False (logged) when it existed and could not be removed; true if absent.
  bool removeFile(const std::string& path) const;
  // Creates every missing directory on the way; true when it exists after.
  bool createDirectory(const std::string& path) const;

 private:
  FileUtils() = default;
  std::string resolveSearchPath(const std::string& path) const;
  bool readWhole(const std::string& fullPath, std::string* out) const;
  std::string readPlistText(const std::string& name) const;

  mutable std::mutex mutex_;
  std::string resourceRoot_;
  std::vector<std::string> searchPaths_;  // as added, without the root
  std::vector<std::string> resolutionDirs_;
  std::string writablePath_;
};

}  // namespace kite
