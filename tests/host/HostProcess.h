// Runs the real host executable (HOST_BINARY) with arguments and collects
// what it printed (standard output and error together); splits a log made
// with --log-frames into its frames.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct HostRun {
  int status = -1;  // as pclose returns it
  std::string output;
  int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

inline HostRun runHost(const std::string& args) {
  HostRun r;
  const std::string cmd = std::string(HOST_BINARY) + " " + args + " 2>&1";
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

// How many levels the demo level list holds (one <string> a line).
inline int demoLevelCount() {
  std::ifstream in(std::string(KITE_DEMO_RESOURCES) + "/publish/lv.plist");
  int count = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find("<string>") != std::string::npos) ++count;
  return count;
}

}  // namespace testing_support
