// Scripted input of a host run: touches and life-cycle calls at given times.
// The format is documented in docs/host.md.
#pragma once

#include <string>
#include <vector>

struct ScriptEvent {
  enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, Background, Foreground, Quit };
  long frame = 1;  // delivered in this frame (1-based)
  Kind kind = Kind::Quit;
  int touchId = 0;
  float x = 0, y = 0;  // design units, y up
  int line = 0;
};

// Parses the whole script; false with `error` set ("file:line: message") on
// the first bad line. Events come back sorted by frame, stable.
bool parseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptEvent>& events, std::string& error);
