// A copy of Nomvale's resource root for host runs, made of links to the
// built root's files with some wave layouts replaced: the waves then read
// the test's layouts through the game's own wave order.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// The root under dir/root; every layout of `files` holds `layout` (the text
// of a scene file).
inline std::string nomvaleRootWith(const std::string& dir, const std::vector<std::string>& files,
                                   const std::string& layout) {
  namespace fs = std::filesystem;
  const fs::path from = std::string(KITE_DEMO_RESOURCES) + "-nomvale";
  const fs::path root = dir + "/root";
  fs::create_directories(root / "publish");
  for (const fs::directory_entry& entry : fs::directory_iterator(from))
    if (entry.path().filename() != "publish")
      fs::create_symlink(entry.path(), root / entry.path().filename());
  for (const fs::directory_entry& entry : fs::directory_iterator(from / "publish"))
    fs::create_symlink(entry.path(), root / "publish" / entry.path().filename());
  for (const std::string& name : files) {
    fs::remove(root / "publish" / (name + ".scene"));
    std::ofstream(root / "publish" / (name + ".scene")) << layout;
  }
  return root.string();
}

// The text of a file, empty when it cannot be read.
inline std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
