// Runs the real host executable (HOST_BINARY) with arguments and collects
// what it printed (standard output and error together); splits a log made
// with --log-frames into its frames.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "kite/Settings.h"

namespace testing_support {

struct HostRun {
  int status = -1;  // as pclose returns it
  std::string output;
  int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// Runs the host in the working directory cwd when one is given (a path
// without quotes).
inline HostRun runHost(const std::string& args, const std::string& cwd = "") {
  HostRun r;
  const std::string cmd =
      (cwd.empty() ? "" : "cd '" + cwd + "' && ") + std::string(HOST_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  r.status = pclose(p);
  return r;
}

struct Line {
  long frame = -1;  // -1: a line without a frame prefix
  std::string text;
};

// The log of a run made with --log-frames: "[fNNN] text" lines.
inline std::vector<Line> framedLines(const std::string& output) {
  std::vector<Line> lines;
  std::istringstream in(output);
  for (std::string s; std::getline(in, s);) {
    Line l;
    if (s.rfind("[f", 0) == 0) {
      const size_t close = s.find("] ");
      if (close != std::string::npos) {
        l.frame = std::stol(s.substr(2, close - 2));
        s = s.substr(close + 2);
      }
    }
    l.text = s;
    lines.push_back(l);
  }
  return lines;
}

// The lines holding part, in order.
inline std::vector<Line> matching(const std::vector<Line>& lines, const std::string& part) {
  std::vector<Line> found;
  for (const Line& l : lines)
    if (l.text.find(part) != std::string::npos) found.push_back(l);
  return found;
}

// A step of a scripted run: a line of one of the kinds a test watches,
// with the frame it was written in.
struct Step {
  long frame;
  std::string text;
  bool operator==(const Step& o) const { return frame == o.frame && text == o.text; }
};

inline void PrintTo(const Step& s, std::ostream* os) { *os << "[f" << s.frame << "] " << s.text; }

// The lines that start with one of kinds, in order.
inline std::vector<Step> stepsOf(const std::vector<Line>& lines,
                                 std::initializer_list<const char*> kinds) {
  std::vector<Step> out;
  for (const Line& l : lines)
    for (const char* kind : kinds)
      if (l.text.rfind(kind, 0) == 0) {
        out.push_back({l.frame, l.text});
        break;
      }
  return out;
}

// The settings store a host run with --writable DIR leaves in DIR; tests
// open it with kite::Settings::shared().open(storeFileIn(dir)).
inline std::string storeFileIn(const std::string& writableDir) {
  return writableDir + "/" + kite::Settings::kStoreFile;
}

// What `--dump-settings` prints for the store in writableDir (a path
// without quotes): one "<type> <key> <value>" line an entry, sorted by key.
// The host's log lines go to the test's standard error.
inline std::string dumpSettings(const std::string& writableDir) {
  const std::string cmd =
      std::string(HOST_BINARY) + " --dump-settings --writable '" + writableDir + "'";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// The frame a script time falls in: frame k starts at (k - 1) / 60 s.
inline long frameAt(double seconds) { return static_cast<long>(seconds * 60 + 0.5) + 1; }

// Frames until a timer of this many seconds, counted down by the frame time
// in single precision as the play does, reaches 0. A timer set by a tap is
// already counted down in the tap's own frame.
inline long framesToRunOut(float seconds) {
  long frames = 0;
  for (float left = seconds; left > 0; left -= 1.0f / 60) ++frames;
  return frames;
}

// How many levels the demo level list holds (one <string> a line).
inline int demoLevelCount() {
  std::ifstream in(std::string(KITE_DEMO_RESOURCES) + "/publish/lv.plist");
  int count = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find("<string>") != std::string::npos) ++count;
  return count;
}

}  // namespace testing_support
