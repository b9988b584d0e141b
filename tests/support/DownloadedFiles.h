// What the cross-promotion leaves in a writable directory, as the studio and
// host tests read it: the files under a folder and the hashed names the
// promotional images are saved under.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testing_support {

// Regular files under dir, as paths relative to it, sorted.
inline std::vector<std::string> filesUnder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), dir).string());
  std::sort(files.begin(), files.end());
  return files;
}

// promo/ + 16 lower-case hex digits + one of the image extensions.
inline bool isHashedImageName(const std::string& relative) {
  const std::string folder = "promo/";
  if (relative.compare(0, folder.size(), folder) != 0) return false;
  const std::string name = relative.substr(folder.size());
  if (name.size() < 17) return false;
  for (size_t i = 0; i < 16; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(name[i])) return false;
  const std::string ext = name.substr(16);
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".img";
}

}  // namespace testing_support
