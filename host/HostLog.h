// HostLog: the host's standard output. Log lines and the bridge's echo
// lines are printed one a line, each prefixed with the frame it was written
// in ("[fNNN] ", frame 0 before the first frame) when frames are shown.
#pragma once

#include <string>

namespace kite {
struct LogLine;
}

class HostLog {
 public:
  static void showFrames(bool on);
  // The frame being run; 0 before the first.
  static void setFrame(long frame);
  // A log line; lines with a level and a tag print as "D/tag: text".
  static void print(const kite::LogLine& line);
  // A line of the host's own.
  static void print(const std::string& text);
};
