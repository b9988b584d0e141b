// scene-check: reads scene files with the engine's reader and the app's node
// classes (registered as the launch step does), as the game would, and
// prints every fault of the files as "file: node/path: message". With
// --level each file is also checked against the game's rules for a level
// file (LevelRules.h); with --wave each file is read with the plain node
// classes, as Nomvale reads its wave layouts, and checked against the wave
// rules (WaveRules.h); with --chunk against the turning-circles game's rules
// for a chunk file (ChunkRules.h). Exits 1 when any file has a fault, 2 on a usage
// error, 0 otherwise. What the game allows but a designer may not mean,
// and things only a running game can settle (call-backs and member
// variables it resolves), are notes, shown with --verbose.
//
//   scene-check [--root DIR] [--search-path PATH]... [--resolution DIR]...
//               [--verbose] [--markdown] [--level | --wave | --chunk] FILE...
//
// --root, --search-path and --resolution set up the file look-up the way the
// game does, so nested files, images, fonts and particle files are found.
// With --markdown each FILE is a Markdown document whose code blocks fenced
// as ```json scene are checked (named FILE:LINE). A file name from data that
// the look-up refuses (absolute, a ".." part, a NUL byte) is an error even
// where the game only logs it, as for a particle file's texture.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChunkRules.h"
#include "CircleKinds.h"
#include "LevelRules.h"
#include "QFLoaderLibrary.h"
#include "WaveRules.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/View.h"

namespace {

struct Options {
  std::string root = ".";
  std::vector<std::string> searchPaths, resolutions, files;
  bool verbose = false;
  bool markdown = false;
  bool level = false;
  bool wave = false;
  bool chunk = false;
};

int usage(const char* message) {
  std::fprintf(stderr, "scene-check: %s\n", message);
  std::fprintf(stderr,
               "usage: scene-check [--root DIR] [--search-path PATH]... [--resolution DIR]... "
               "[--verbose] [--markdown] [--level | --wave | --chunk] FILE...\n");
  return 2;
}

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--root") {
      if (!value(&o->root)) return false;
    } else if (a == "--search-path") {
      if (!value(&v)) return false;
      o->searchPaths.push_back(v);
    } else if (a == "--resolution") {
      if (!value(&v)) return false;
      o->resolutions.push_back(v);
    } else if (a == "--verbose") {
      o->verbose = true;
    } else if (a == "--markdown") {
      o->markdown = true;
    } else if (a == "--level") {
      o->level = true;
    } else if (a == "--wave") {
      o->wave = true;
    } else if (a == "--chunk") {
      o->chunk = true;
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      o->files.push_back(a);
    }
  }
  return !o->files.empty() && int(o->level) + int(o->wave) + int(o->chunk) <= 1;
}

struct Source {
  std::string name;  // as reported
  std::string text;
};

bool readWhole(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

// The ```json scene blocks of a Markdown document.
std::vector<Source> sceneBlocks(const std::string& doc, const std::string& name) {
  std::vector<Source> blocks;
  std::istringstream lines(doc);
  std::string line;
  int number = 0, start = 0;
  bool inside = false;
  std::string text;
  while (std::getline(lines, line)) {
    ++number;
    if (!inside && line.rfind("```json scene", 0) == 0) {
      inside = true;
      start = number + 1;
      text.clear();
    } else if (inside && line.rfind("```", 0) == 0) {
      inside = false;
      blocks.push_back({name + ":" + std::to_string(start), text});
    } else if (inside) {
      text += line + "\n";
    }
  }
  return blocks;
}

// Prints errors, and notes when verbose; true when none is an error.
bool printIssues(const std::vector<kite::SceneIssue>& issues, bool verbose) {
  bool clean = true;
  for (const kite::SceneIssue& issue : issues) {
    if (issue.severity == kite::SceneIssue::Severity::Error) {
      std::printf("%s\n", issue.text().c_str());
      clean = false;
    } else if (verbose) {
      std::printf("note: %s\n", issue.text().c_str());
    }
  }
  return clean;
}

// Log lines that refuse a file name from data, collected while a source is
// read: the reader reports most refusals itself, but names inside the files
// it opens (a particle file's texture) are only logged.
std::vector<std::string> g_refusals;

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isDataNameRefusal(const std::string& text) {
  static const std::string kProblems[] = {kite::FileUtils::dataNameProblem("/"),
                                          kite::FileUtils::dataNameProblem(".."),
                                          kite::FileUtils::dataNameProblem(std::string(1, '\0'))};
  if (text.find("refused") == std::string::npos) return false;
  for (const std::string& problem : kProblems)
    if (endsWith(text, problem)) return true;
  return false;
}

void collectRefusal(const kite::LogLine& line) {
  if (isDataNameRefusal(line.text)) g_refusals.push_back(line.text);
}

// The refusals the reader did not report as issues (it logs its issues too),
// without the logger's "kite: " or "files: " in front.
std::vector<std::string> unreported(const std::vector<kite::SceneIssue>& issues) {
  std::vector<std::string> out;
  for (const std::string& text : g_refusals) {
    bool reported = false;
    for (const kite::SceneIssue& issue : issues)
      reported = reported || endsWith(text, issue.text());
    if (reported) continue;
    const size_t colon = text.find(": ");
    const bool prefixed = colon != std::string::npos && colon > 0 && text.find(' ') == colon + 1;
    out.push_back(prefixed ? text.substr(colon + 2) : text);
  }
  return out;
}

// The reader's issues of one source and the refusals it logged, then, for a
// level, wave layout or chunk read without an error, the game's rules for it.
bool check(const Source& source, const Options& o) {
  kite::RefPtr<kite::NodeLoaderLibrary> library =
      o.wave ? kite::NodeLoaderLibrary::newDefault() : kite::NodeLoaderLibrary::shared();
  kite::RefPtr<kite::SceneReader> reader = kite::SceneReader::create(library.get());
  g_refusals.clear();
  kite::RefPtr<kite::Node> root = reader->readFromString(source.text, source.name);
  bool clean = printIssues(reader->getIssues(), o.verbose);
  for (const std::string& refusal : unreported(reader->getIssues())) {
    std::printf("%s: %s\n", source.name.c_str(), refusal.c_str());
    clean = false;
  }
  if (o.level && clean && root)
    clean = printIssues(LevelRules::check(root.get(), source.text, source.name), o.verbose);
  if (o.wave && clean && root)
    clean = printIssues(WaveRules::check(root.get(), source.text, source.name), o.verbose);
  if (o.chunk && clean && root)
    clean = printIssues(ChunkRules::check(root.get(), source.text, source.name), o.verbose);
  return clean;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) return usage("no file to check, or a bad option");

  // The reader's own lines are printed from its issue list; of the rest,
  // only refused data names are kept.
  kite::setLogSink(collectRefusal);
  kite::FileUtils& files = kite::FileUtils::shared();
  // Absolute, so that resolved paths read back the same wherever they go.
  char* absolute = realpath(o.root.c_str(), nullptr);
  if (!absolute) return usage(("no resource root " + o.root).c_str());
  files.setResourceRoot(absolute);
  std::free(absolute);
  for (const std::string& p : o.searchPaths) files.addSearchPath(p);
  for (const std::string& r : o.resolutions) files.addResolutionDirectory(r);
  kite::SceneManager::shared().setView(kite::View::create("scene-check", kite::Size(960, 640)));

  // The classes a level file names, as the launch step registers them.
  setupQFLoaderLibrary();
  // The circles of chunk files, as the turning-circles game registers them.
  CircleKinds::registerLoaders();

  bool clean = true;
  for (const std::string& file : o.files) {
    std::string text;
    if (!readWhole(file, &text)) {
      std::printf("%s: cannot be read\n", file.c_str());
      clean = false;
      continue;
    }
    std::vector<Source> sources;
    if (o.markdown) {
      sources = sceneBlocks(text, file);
      if (sources.empty()) {
        std::printf("%s: holds no ```json scene block\n", file.c_str());
        clean = false;
      }
    } else {
      sources.push_back({file, text});
    }
    for (const Source& source : sources) clean = check(source, o) && clean;
    kite::AutoreleasePool::shared().drain();
  }
  return clean ? 0 : 1;
}
