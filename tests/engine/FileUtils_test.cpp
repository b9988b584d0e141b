// Files: look-up order through search paths and resolution directories,
// reading, and durable writing.
#include "kite/FileUtils.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "kite/Log.h"

namespace kite {
namespace {

// Looks file names up under a resource root, search paths and resolution directories, and reads,
// writes, creates and removes real files. TempDir owns a directory for as long as the object
// lives, and put fills each file with its own relative name, so the contents tell which file was
// found. The root and paths are kept in the shared FileUtils, which the fixture resets around each
// test. Tests set these up first and then ask for a path, which comes back empty when there is no
// match.
struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp replaces the X's in place, which needs a writable array.
    char pattern[] = "/tmp/kite-files-XXXXXX";
    path = ::mkdtemp(pattern) ? pattern : "";
  }
  ~TempDir() {
    // With an error_code, a failed removal cannot throw from the destructor, which would end the
    // whole test program.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  // Creates the file (and its directories) holding its own relative name.
  std::string put(const std::string& relative) const {
    const std::string full = path + "/" + relative;
    // An ofstream does not create missing directories, so they have to exist before it opens the
    // file.
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << relative;
    return full;
  }
};

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { FileUtils::shared().reset(); }
  void TearDown() override { FileUtils::shared().reset(); }
  FileUtils& files = FileUtils::shared();
  TempDir dir;
};

TEST_F(FileUtilsTest, ARelativeRootIsAnchoredToTheWorkingDirectory) {
  dir.put("res/publish/x.txt");
  // The working directory belongs to the whole process, so it is kept here and put back before the
  // look-up.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  // Must run while the working directory is the temporary one, since "res" is tied to it at this
  // point.
  files.setResourceRoot("res");
  files.addSearchPath("publish");
  std::filesystem::current_path(before);  // later reads must not depend on it
  const std::string full = files.fullPathForFilename("x.txt");
  EXPECT_EQ(full, dir.path + "/res/publish/x.txt");
  EXPECT_EQ(files.getStringFromFile(full), "res/publish/x.txt");
}

TEST_F(FileUtilsTest, LookUpOrder) {
  const std::string root = dir.path + "/";
  // Each name exists in just the places that decide one rule. For example, e.png is in extra's
  // resolution directory and plainly in publish, so finding publish/e.png shows that the search
  // path is settled before the resolution directory.
  for (const char* f :
       {"a.png", "publish/a.png", "publish/resources-iphonehd/a.png", "publish/b.png",
        "extra/b.png", "extra/c.png", "resources-iphonehd/d.png", "d.png",
        "extra/resources-iphonehd/e.png", "publish/e.png", "publish/resources-iphonehd/f.png",
        "publish/f.png", "publish/resources-ipad/g.png", "publish/resources-iphonehd/g.png",
        "publish/sub/h.png"})
    dir.put(f);
  // A directory with an image's name: the path exists, but a look-up must not return it.
  std::filesystem::create_directories(root + "publish/folder.png");
  std::string outside;  // a directory that is gone again: a missing absolute path
  {
    const TempDir gone;
    outside = gone.path;
  }

  // Within each search path the resolution directories come first, in the order added, and then
  // the path itself. So b.png is preferred in the root, then in publish's two resolution
  // directories, then in publish, where it is found before extra is considered.
  files.setResourceRoot(dir.path);
  files.addSearchPath("publish");
  files.addSearchPath("extra");
  files.addResolutionDirectory("resources-iphonehd");
  files.addResolutionDirectory("resources-ipad");

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.png", root + "a.png"},                             // the root is searched first
      {"b.png", root + "publish/b.png"},                     // search paths in order
      {"c.png", root + "extra/c.png"},                       // later search path
      {"d.png", root + "resources-iphonehd/d.png"},          // resolution dir first
      {"e.png", root + "publish/e.png"},                     // path order beats resolution
      {"f.png", root + "publish/resources-iphonehd/f.png"},  // resolution dir first
      {"g.png", root + "publish/resources-iphonehd/g.png"},  // resolution dirs in order
      {"sub/h.png", root + "publish/sub/h.png"},             // names with directories
      {root + "extra/c.png", root + "extra/c.png"},          // absolute, as given
      {outside + "/c.png", ""},                              // absolute, missing
      {"missing.png", ""},                                   // a miss
      {"folder.png", ""},                                    // directories are not files
      {"", ""},
  };
  LogCapture capture;
  for (const auto& c : cases) {
    EXPECT_EQ(c.second, files.fullPathForFilename(c.first)) << c.first;
    // isFileExist has to agree with the look-up, so it is expected to be true exactly when the
    // path is not empty.
    EXPECT_EQ(!c.second.empty(), files.isFileExist(c.first)) << c.first;
  }
  EXPECT_TRUE(capture.lines().empty()) << "plain misses are the caller's to log";
}

TEST_F(FileUtilsTest, SearchPathsStartWithTheRootAndResolveUnderIt) {
  files.addSearchPath("publish");  // before the root is set: resolved at look-up
  files.addSearchPath("/abs/elsewhere");
  // A missing slash is added before paths are compared, so this is a duplicate and adds no fourth
  // entry below.
  files.addSearchPath("publish/");  // the same path again
  files.setResourceRoot("/res");
  // The root comes first although it was set last. The relative path is joined to it, and the
  // absolute one stays as it is.
  const std::vector<std::string> expected = {"/res/", "/res/publish/", "/abs/elsewhere/"};
  EXPECT_EQ(expected, files.getSearchPaths());
  files.addResolutionDirectory("hd");
  files.addResolutionDirectory("hd/");
  EXPECT_EQ(std::vector<std::string>{"hd/"}, files.getResolutionDirectories());
}

TEST_F(FileUtilsTest, ReadsBytesAndTextThroughTheLookUp) {
  files.setResourceRoot(dir.path);
  // The length is given because the text starts with a NUL, where a C string would end. The 0xFF
  // byte is not valid UTF-8, so it shows that text reads do not alter bytes.
  const std::string bytes("\0\x01\xFFtext\n\0", 8);
  // Written by absolute path and read back by bare name, so the reads below go through the
  // resource root.
  ASSERT_TRUE(files.writeStringToFile(bytes, dir.path + "/blob.bin"));
  EXPECT_EQ(bytes, files.getStringFromFile("blob.bin"));
  const std::vector<unsigned char> data = files.getDataFromFile("blob.bin");
  EXPECT_EQ(bytes, std::string(data.begin(), data.end()));

  LogCapture capture;
  // A missing file reads as empty and without a log line, so a caller that must tell it from an
  // empty file has to check for existence.
  EXPECT_TRUE(files.getDataFromFile("nothing.bin").empty());
  EXPECT_EQ("", files.getStringFromFile("nothing.bin"));
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(FileUtilsTest, WritesReplaceTheFileWholeAndLeaveNoTemporary) {
  const std::string target = dir.path + "/save.txt";
  ASSERT_TRUE(files.writeStringToFile("first", target));
  // Shorter than "first" on purpose: writing over the old bytes without replacing the file would
  // leave its last two behind.
  const std::vector<unsigned char> second = {'s', 0, 'c'};
  ASSERT_TRUE(files.writeDataToFile(second, target));
  EXPECT_EQ(std::string("s\0c", 3), files.getStringFromFile(target));
  // Lists the whole directory, so a temporary file left by either write would show up as a second
  // name.
  EXPECT_EQ(std::vector<std::string>{target}, [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      names.push_back(e.path().string());
    return names;
  }());
}

TEST_F(FileUtilsTest, AFailedWriteLogsAndKeepsTheOldFile) {
  LogCapture capture;
  // Writing does not create parent directories, so a missing one is a failure.
  EXPECT_FALSE(files.writeStringToFile("x", dir.path + "/no/such/dir/f.txt"));
  ASSERT_EQ(1u, capture.lines().size());
  EXPECT_TRUE(capture.contains(dir.path + "/no/such/dir/f.txt"));

  // A directory in the way of the rename: the write fails, the directory stays.
  capture.clear();
  // The inner directory makes the target non-empty, so its survival shows that nothing was cleared
  // away to make room for the file.
  std::filesystem::create_directories(dir.path + "/taken/inner");
  EXPECT_FALSE(files.writeStringToFile("x", dir.path + "/taken"));
  EXPECT_EQ(1u, capture.lines().size());
  EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/taken/inner"));
  // The temporary file has the target's name plus .tmp, and it must be gone even though the rename
  // failed.
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/taken.tmp"));

  // A caller that takes the error text logs it itself.
  capture.clear();
  std::string error;
  // Passing a string for the error moves the message there in place of the log, path included.
  EXPECT_FALSE(files.writeBytesToFile("x", 1, dir.path + "/no/f.txt", &error));
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_NE(std::string::npos, error.find(dir.path + "/no/f.txt"));
}

TEST_F(FileUtilsTest, DirectoriesAreCreatedRecursivelyAndFilesRemoved) {
  const std::string deep = dir.path + "/a/b/c";
  EXPECT_TRUE(files.createDirectory(deep));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_TRUE(files.createDirectory(deep + "/"));  // already there

  const std::string file = dir.put("a/file");
  LogCapture capture;
  // A regular file stands where a parent directory is needed, so creation fails and logs one line.
  EXPECT_FALSE(files.createDirectory(file + "/sub"));
  EXPECT_EQ(1u, capture.lines().size());

  EXPECT_TRUE(files.removeFile(file));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(files.removeFile(file));  // absent is fine
}

TEST_F(FileUtilsTest, WritablePathEndsWithASlash) {
  EXPECT_EQ('/', files.getWritablePath().back());  // the working directory until set
  // Set without a slash and returned with one, so callers can append a file name directly.
  files.setWritablePath(dir.path);
  EXPECT_EQ(dir.path + "/", files.getWritablePath());
}

TEST_F(FileUtilsTest, AbsolutePaths) {
  EXPECT_TRUE(FileUtils::isAbsolutePath("/x"));
  EXPECT_FALSE(FileUtils::isAbsolutePath("x/y"));
  // The empty name has no first character to test and counts as relative.
  EXPECT_FALSE(FileUtils::isAbsolutePath(""));
}

TEST_F(FileUtilsTest, DataNamesResolveOnlyInsideTheSearchPaths) {
  // Only a whole part equal to ".." is refused, so "..a", "b.." and "..." pass. The check goes by
  // the text, not by where the path ends up: "sub/.." would stay inside, yet it is refused. A NUL
  // is refused because C file calls would stop there and open a.png instead of the name that was
  // checked.
  const struct {
    std::string name;
    std::string problem;
  } cases[] = {
      {"a.png", ""},
      {"sub/a.png", ""},
      {"..a/b..", ""},
      {"...", ""},
      {"/etc/passwd", "an absolute path"},
      {"../outside.txt", "a '..' part"},
      {"sub/../../outside.txt", "a '..' part"},
      {"sub/..", "a '..' part"},
      {"..", "a '..' part"},
      {std::string("a.png\0.txt", 10), "a NUL byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileUtils::dataNameProblem(c.name), c.problem) << c.name;

  // This file lies beside the res directory, one level above the root set below.
  const std::string outside = dir.put("outside.txt");
  dir.put("res/sub/a.png");
  files.setResourceRoot(dir.path + "/res");
  LogCapture capture;
  EXPECT_EQ(files.fullPathForDataName("sub/a.png"), dir.path + "/res/sub/a.png");
  EXPECT_TRUE(files.isDataFileExist("sub/a.png"));
  EXPECT_TRUE(capture.lines().empty());
  // Both spellings lead to a file that exists, so an empty result is a refusal and not a miss.
  for (const std::string& name : {outside, std::string("../outside.txt")}) {
    SCOPED_TRACE(name);
    capture.clear();
    EXPECT_EQ(files.fullPathForDataName(name), "");
    EXPECT_FALSE(files.isDataFileExist(name));
    // One line from each of the two calls above; unlike missing configuration keys, a repeated
    // refusal is logged again.
    EXPECT_EQ(2u, capture.count("files: refused the file name '" + name +
                                "' from data: " + FileUtils::dataNameProblem(name)));
    // A caller that reports the refusal itself gets it, with nothing logged.
    capture.clear();
    std::string refusal;
    EXPECT_EQ(files.fullPathForDataName(name, &refusal), "");
    EXPECT_EQ(refusal, FileUtils::dataNameProblem(name));
    EXPECT_TRUE(capture.lines().empty());
    // The same path built by the code still resolves.
    EXPECT_EQ(files.getStringFromFile(files.fullPathForFilename(name)), "outside.txt");
  }
  capture.clear();
  std::string refusal;
  // A refusal and a miss both return an empty path, so the refusal text is what tells them apart.
  EXPECT_EQ(files.fullPathForDataName("sub/none.png", &refusal), "");
  EXPECT_EQ(refusal, "");  // a plain miss is no refusal
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace kite
