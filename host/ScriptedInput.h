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

// The last frame a script may name (about 11.5 days of frames); seconds are
// bounded to match. Keeps frame arithmetic far from overflow.
constexpr long kMaxScriptFrame = 60000000;

// A script time: "f12" is frame 12; "1.5" is the first frame that starts at
// or after 1.5 s (frame 1 starts at 0). False for anything else, for frames
// outside 1..kMaxScriptFrame and for seconds past the last of those frames.
bool parseScriptTime(const std::string& word, long& frame);

// The whole word as a decimal integer in [min, max]; false for anything else
// (a trailing byte, a NUL inside the word, a value out of range).
bool parseScriptInteger(const std::string& word, long min, long max, long& out);

// Parses the whole script; false with `error` set ("file:line: message") on
// the first bad line. Events come back sorted by frame, stable.
bool parseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptEvent>& events, std::string& error);
