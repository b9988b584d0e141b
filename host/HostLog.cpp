/*
 * Writes the host's output lines with printf and flushes each one at once. The prefix is read from
 * two file-wide variables, so a line carries the frame passed last to setFrame.
 */
#include "HostLog.h"

#include <cstdio>

#include "kite/Log.h"

namespace {

long g_frame = 0;
bool g_showFrames = false;

void printPrefix() {
  if (g_showFrames) std::printf("[f%ld] ", g_frame);
}

}  // namespace

void HostLog::showFrames(bool on) { g_showFrames = on; }

void HostLog::setFrame(long frame) { g_frame = frame; }

void HostLog::print(const kite::LogLine& line) {
  printPrefix();
  if (line.level == kite::LogLevel::Plain) {
    std::printf("%s\n", line.text.c_str());
  } else {
    // Indexed by the level's number, so the entries must keep the order of kite::LogLevel.
    static const char* names[] = {"", "D", "I", "W", "E"};
    std::printf("%s/%s: %s\n", names[static_cast<int>(line.level)], line.tag.c_str(),
                line.text.c_str());
  }
  std::fflush(stdout);
}

void HostLog::print(const std::string& text) {
  printPrefix();
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}
